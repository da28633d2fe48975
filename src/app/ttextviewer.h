#pragma once
// TTextViewer: the interior of a text window, a scroller over the lines of one text file read
// once at construction (each cut to 255 characters; lines may end in CR LF, LF or CR, and a
// last line without an end counts too). The scroll limit is the longest line's length and the
// number of lines. A file that cannot be opened says so in a box and makes the viewer invalid,
// so that the checked insertion of its window drops the window.

#include <memory>
#include <string>
#include <string_view>

#include "app/ttextlinecollection.h"
#include "tv/tscroller.h"

class TTextViewer : public TScroller {
 public:
  TTextViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar, std::string_view fileName);

  void draw() override;
  void setState(std::uint16_t aState, bool enable) override;
  bool valid(std::uint16_t command) override;

  std::string fileName;
  TTextLineCollection lines;
  bool isValid = true;

 private:
  void readFile();
};
