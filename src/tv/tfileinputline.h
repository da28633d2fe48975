#pragma once
// TFileInputLine: the file dialog's name line. While it does not have the focus it shows the
// entry focused in the file list: a file's name, or a directory's name with "\" and the
// dialog's wildcard.

#include <string>

#include "tv/tinputline.h"

class TFileInputLine : public TInputLine {
 public:
  TFileInputLine(const TRect& bounds, int maxLen);

  void handleEvent(TEvent& event) override;

  // The wildcard a directory entry is shown with.
  std::string wildCard = "*.*";
};
