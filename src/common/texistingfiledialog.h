#pragma once
// TExistingFileDialog: a file dialog that closes only on a file that is there; a typed name of
// no file is refused with "Unerlaubter Dateiname." and the name line keeps the focus, so that
// loading never goes on with a file that does not exist. The bar file and song dialogs that
// load a file are of this kind.

#include "tv/tfiledialog.h"

class TExistingFileDialog : public TFileDialog {
 public:
  using TFileDialog::TFileDialog;

  bool valid(std::uint16_t command) override;
};
