#pragma once
// TProgram: the application's root group, the whole screen: menu bar on the top line, status
// line on the bottom line, desktop in between. It owns the event source (keyboard buffer and
// mouse of the BIOS, and events put back with putEvent) and the colour palette of everything.
//
// Start: construct, then call initProgram() (in the derived constructor, where the framework
// is to start: it calls the virtual factories initScreen, initDesktop, initStatusLine,
// initMenuBar of the derived class); run() does it itself when nobody did. The screen is not
// started here: the display that shows video memory in the terminal is the host's.
//
// The loop: getEvent returns an empty event (evNothing) at once when no input waits, after
// idle(), so handleEvent runs on every pass; idle() naps only when nothing waits and
// nextPassOnlyWaits() says the next pass could do nothing but wait anyway: until input comes,
// or, while the program has work of its own on the clock (restsUntilInput() false), until the
// next interrupt (a timer tick or a key), at most a tick of the program's 1 kHz timer.

#include <cstdint>
#include <deque>
#include <memory>

#include "tv/tgroup.h"

class TDeskTop;
class TDialog;
class TMenuBar;
class TStatusLine;
class TWindow;

// appPalette
inline constexpr int apColor = 0;
inline constexpr int apBlackWhite = 1;
inline constexpr int apMonochrome = 2;

class TProgram : public TGroup {
 public:

  TProgram();
  ~TProgram() override;

  // Builds screen, desktop, status line and menu bar through the factories; once.
  void initProgram();
  virtual void initScreen();  // screen size and appPalette from the video mode
  virtual std::unique_ptr<TDeskTop> initDesktop(TRect bounds);
  virtual std::unique_ptr<TStatusLine> initStatusLine(TRect bounds);
  virtual std::unique_ptr<TMenuBar> initMenuBar(TRect bounds);

  virtual void run();  // execute() until cmQuit
  virtual void idle();
  // Whether the application's next pass could do nothing but wait for an interrupt, so that
  // idle() may nap; an application whose passes do timed work (a step due now) says no. Not
  // asked while a dialog or menu runs above the application: their passes do no such work.
  virtual bool nextPassOnlyWaits() { return true; }
  // Whether only input can give the loop work. The framework's loop passes on every tick (a
  // program may look at the clock in its handleEvent); a program that knows its passes do no
  // work without input says true while that holds, and its nap lasts until input comes.
  virtual bool restsUntilInput() const { return false; }
  // Checks a new view: nullptr (and the view destroyed) when memory is low or it is invalid.
  template <class T>
  std::unique_ptr<T> validView(std::unique_ptr<T> view) {
    if (view && !isValidView(*view)) view.reset();
    return view;
  }
  // Inserts a window into the desktop when it is valid; nullptr when it was refused (and
  // destroyed).
  TWindow* insertWindow(std::unique_ptr<TWindow> window);
  // Runs a dialog modally on the desktop: fills it from `data` first, reads it back into
  // `data` unless cancelled, destroys it; returns the command that ended it (cmCancel also
  // when the dialog was invalid).
  std::uint16_t executeDialog(std::unique_ptr<TDialog> dialog, TDataRecord* data);
  virtual void outOfMemory();

  void getEvent(TEvent& event) override;
  void putEvent(const TEvent& event) override;
  bool eventAvail() override;
  void handleEvent(TEvent& event) override;
  TPalette getPalette() const override;

  // The one application and its parts (set by the constructor and initProgram).
  static TProgram* application;
  static TDeskTop* deskTop;
  static TStatusLine* statusLine;
  static TMenuBar* menuBar;
  static int appPalette;

 private:
  bool isValidView(TView& view);
  bool readInput(TEvent& event);

  bool initialized_ = false;
  std::deque<TEvent> pending_;  // put back with putEvent, taken before new input
  bool mouseHeld_ = false;
  std::uint64_t lastMouseAutoMs_ = 0;
};

// Whether free memory has run low (the safety pool is used up). The heap of this host throws
// rather than running low, so this is false.
bool lowMemory();
