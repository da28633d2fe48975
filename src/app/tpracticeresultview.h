#pragma once
// TPracticeResultView: the interior of the result window, the lines of a practice result
// (app/practice_result_lines.h) in the window's normal text colour.

#include <string>
#include <vector>

#include "tv/tview.h"

class TPracticeResultView : public TView {
 public:
  TPracticeResultView(const TRect& bounds, std::vector<std::string> lines);

  void draw() override;
  TPalette getPalette() const override;

  std::vector<std::string> lines;
};
