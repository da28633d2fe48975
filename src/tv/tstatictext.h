#pragma once
// TStaticText: a fixed text in a view. Lines break at '\n' (or '\r', '\r\n') and wrap at the
// last blank that fits; a '\x03' at the start of a line centres that line and the wrapped
// lines after it up to the next break. It carries no data.

#include <cstddef>
#include <string>
#include <string_view>

#include "tv/tview.h"

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string_view text);

  void draw() override;
  TPalette getPalette() const override;
  // The text drawn (a subclass may compute it).
  virtual std::string getText() const;

  std::string text;
};

// One line of a static text as it is drawn `width` cells wide: the characters shown (from
// `start`, `length` of them), whether it is centred, where the next line begins and whether
// that one goes on centred (it is wrapped from a centred line).
struct StaticTextLine {
  std::size_t start = 0;
  std::size_t length = 0;
  bool centered = false;
  std::size_t next = 0;
  bool nextCentered = false;
};
// The line that begins at `from`; `centered` as the line before left it (nextCentered).
StaticTextLine staticTextLine(std::string_view text, std::size_t from, int width, bool centered);
// How many lines the text takes when drawn `width` cells wide.
int staticTextLineCount(std::string_view text, int width);
