#pragma once
// The start picture: a drum kit on a stage under the program's name, 320 x 200 pixels. It is
// seen mostly in a terminal, where each cell shows two blocks of 4 x 4 pixels by their mean
// colour, so it is laid out on that 80 x 50 grid: the name's letters, the drums' outlines and
// the text keep to whole blocks, and the shading inside the shapes is what the mean smooths.

#include "gif_writer.h"

namespace splashgen {

Picture DrumPicture();

}  // namespace splashgen
