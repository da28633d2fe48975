#pragma once
// TFileInfoPane: the file dialog's two lines below the list: the directory and wildcard being
// shown, and the focused entry's name, size (or "Verzeichnis") and date.

#include <string>

#include "tv/tfilecollection.h"
#include "tv/tview.h"

class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& bounds);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;

  // The directory and wildcard of the list.
  std::string path;
  TSearchRec file;
  bool hasFile = false;
};
