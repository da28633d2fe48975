#pragma once
// TDemoApp: a small application of the framework for trying it in a terminal and for the
// end-to-end tests: a menu bar, a status line with the keypad's grey + and -, a line of state
// on the desktop, a dialog with every kind of control, message boxes and scrolling windows.
//
//   F2 dialog, F3 window, F4 message box, grey +/- tempo, Alt-X end (exit code 0)

#include <memory>
#include <string>

#include "tv/tapplication.h"
#include "tv/tstringcollection.h"

class TInfoView;

inline constexpr std::uint16_t cmDemoDialog = 100;
inline constexpr std::uint16_t cmDemoWindow = 101;
inline constexpr std::uint16_t cmDemoMessage = 102;
inline constexpr std::uint16_t cmDemoFaster = 103;
inline constexpr std::uint16_t cmDemoSlower = 104;
inline constexpr std::uint16_t cmDemoAbout = 105;

class TDemoApp : public TApplication {
 public:
  TDemoApp();

  std::unique_ptr<TMenuBar> initMenuBar(TRect bounds) override;
  std::unique_ptr<TStatusLine> initStatusLine(TRect bounds) override;
  void handleEvent(TEvent& event) override;

 private:
  void runDialog();
  void openWindow();

  TInfoView* info_ = nullptr;
  TStringCollection names_{10, 5};
  TDataRecord record_;
  int windows_ = 0;
};
