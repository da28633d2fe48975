#pragma once
// TLabel: the caption of a control (its link). A click on it, its Alt hot key, or the plain
// hot-key letter when no focused control takes it, give the link the focus; it lights up
// while the link has the focus. Its text starts one column in.

#include <string_view>

#include "tv/tstatictext.h"

class TLabel : public TStaticText {
 public:
  TLabel(const TRect& bounds, std::string_view text, TView* link);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;

  TView* link;
  bool light = false;

 private:
  void focusLink(TEvent& event);
};
