#pragma once
// THelpDialog: a dialog whose "~H~ilfe" button (its help command) opens the dialog's help text
// over the whole dialog, inside it, where the modal dialog lets the user read and close it.

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/tdialog.h"

class THelpDialog : public TDialog {
 public:
  THelpDialog(const TRect& bounds, std::string_view title, std::uint16_t helpCommand, std::string_view helpFile);

  void handleEvent(TEvent& event) override;

 private:
  std::uint16_t helpCommand_;
  std::string helpFile_;
};
