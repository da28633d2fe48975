#pragma once
// TBackground: the desktop's background, filled with one pattern character (0xB0, light
// shade) in colour 1 of the application (blue on light grey in colour).

#include "tv/tview.h"

class TBackground : public TView {
 public:
  static constexpr char defaultPattern = '\xB0';

  TBackground(const TRect& bounds, char pattern);

  void draw() override;
  TPalette getPalette() const override;

  char pattern;
};
