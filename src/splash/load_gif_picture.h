#pragma once
// The start picture's reader: a GIF file (87a or 89a) with a 256-entry colour table and image
// data coded with 8-bit roots, decoded into SplashBuffer and SplashPalette, the palette then
// written to the VGA colour table. Everything of the file besides the colour tables, the
// extensions' lengths and the image data is skipped unread. A local colour table is read where
// GIF puts it, between the image descriptor and the minimum code size.

#include <cstddef>
#include <string_view>

// Needs SplashBuffer allocated. A name without any "." gets ".gif". A file that cannot be opened
// ends the program with exit code 1, without a message. A picture of fewer than 64000 pixels
// leaves the rest of the buffer in the palette's darkest colour, so it shows black; colours a cut
// table leaves out are black. Gives the number of pixels decoded.
std::size_t LoadGifPicture(std::string_view name);
