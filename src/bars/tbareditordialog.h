#pragma once
// TBarEditorDialog: "Editieren von Takt ..." edits BarDefinition in place, ten steps at a time:
// per row the step number, a slider and a number field for the bass drum and the snare, and
// the hi-hat box. Up/Down and the arrow buttons scroll by one step, PgUp/PgDn by four;
// "~L~öschen" and "~E~infügen" delete and insert at the cursor step, "~H~H" sets the hi-hat
// on every n-th step, "S~t~art" plays the edited bar until a key is pressed. It ends with cmOK
// ("~S~ichern") or cmCancel; whether the edits are kept is its caller's decision.

#include "tv/tdialog.h"

class TBarPlayer;

class TBarEditorDialog : public TDialog {
 public:
  explicit TBarEditorDialog(TBarPlayer& player);

  void handleEvent(TEvent& event) override;

  // Gives the focus to the first row's bass drum slider.
  void focusFirstControl();

 private:
  void insertRow(int row);
  void insertButtons();
  void scroll(std::uint16_t command, int steps);
  void commitFocusedEntry();
  void deleteStep();
  void insertStep();
  void tryBar();

  TBarPlayer& player_;
};
