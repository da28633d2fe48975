/*
 * The base class judges first; then the two commands that accept a name also need an openable
 * file, while others close without that test.
 */
#include "common/texistingfiledialog.h"

#include "common/can_open_file.h"
#include "text/cp437.h"
#include "tv/msgbox.h"
#include "tv/tfileinputline.h"

bool TExistingFileDialog::valid(std::uint16_t command) {
  if (!TFileDialog::valid(command)) return false;
  if (command != cmOK && command != cmFileOpen) return true;
  if (CanOpenFile(getFileName())) return true;
  messageBox("Unerlaubter Dateiname."_cp437, mfError | mfOKButton);
  fileName->select();
  return false;
}
