#pragma once
// TStaticText: a fixed text in a view. Lines break at '\n' (or '\r', '\r\n') and wrap at the
// last blank that fits; a '\x03' at the start of a line centres that line and the wrapped
// lines after it up to the next break. It carries no data.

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
