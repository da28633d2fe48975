#pragma once
// TTextLineCollection: the lines of a text file shown in a viewer, in file order; an empty
// line is an empty entry. It starts with room for 5 lines and grows by 5.

#include <string>

#include "tv/tcollection.h"

class TTextLineCollection : public TCollection<std::string> {
 public:
  TTextLineCollection() : TCollection<std::string>(5, 5) {}
};
