#pragma once
// TButton: a labelled button with a shadow. Pressing it (a click released on it, its Alt
// hot key, the plain hot-key letter when no focused control takes it, Space while focused,
// Enter while it is the default) sends its command: as an evCommand event to the
// application, or, for a broadcast button, as a broadcast to its owner's views (so a dialog
// stays open). The default button (bfDefault) presses itself on cmDefault, which a dialog
// broadcasts on Enter; a focused normal button takes the default role while it has the focus.
// A button whose command is disabled is drawn disabled and does not press.

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/tview.h"

// flags
inline constexpr std::uint16_t bfNormal = 0x00;
inline constexpr std::uint16_t bfDefault = 0x01;
inline constexpr std::uint16_t bfLeftJust = 0x02;
inline constexpr std::uint16_t bfBroadcast = 0x04;

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string_view title, std::uint16_t command, std::uint16_t flags);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;

  virtual void press();
  // Draws the button up or pressed down (shifted into its shadow).
  void drawState(bool down);
  // Takes (true) or gives back (false) the default role from the dialog's default button.
  void makeDefault(bool enable);

  std::string title;
  std::uint16_t command;
  std::uint16_t flags;
  bool amDefault;
};
