#include "tv/tprogram.h"

#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tmenubar.h"
#include "tv/tscreen.h"
#include "tv/tstatusline.h"
#include "tv/twindow.h"

TProgram* TProgram::application = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
int TProgram::appPalette = apColor;

namespace {

// A held button repeats as evMouseAuto this often.
constexpr std::uint64_t kMouseAutoMs = 50;

std::uint64_t nowMs() { return static_cast<std::uint64_t>(devices::TheMachine().now() / pc::kNanosPerMs); }

}  // namespace

bool lowMemory() { return false; }

TProgram::TProgram() : TGroup(TRect(0, 0, TScreen::width(), TScreen::height())) {
  application = this;
  state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  options = 0;
  curCommandSet = defaultCommands();
  commandSetChanged = false;
}

TProgram::~TProgram() {
  deskTop = nullptr;
  statusLine = nullptr;
  menuBar = nullptr;
  if (application == this) application = nullptr;
  // The screen goes back to the plain text screen the framework found.
  dos::ClearScreen();
  dos::SetCursorVisible(true);
  TScreen::forgetCursor();
}

void TProgram::initProgram() {
  if (initialized_) return;
  initialized_ = true;
  initScreen();
  const TRect extent = getExtent();
  deskTop = insert(initDesktop(extent));
  statusLine = insert(initStatusLine(extent));
  menuBar = insert(initMenuBar(extent));
  TScreen::forgetCursor();
  resetCursor();
}

void TProgram::initScreen() {
  setBounds(TRect(0, 0, TScreen::width(), TScreen::height()));
  appPalette = TScreen::screenKind();
}

std::unique_ptr<TDeskTop> TProgram::initDesktop(TRect bounds) {
  bounds.a.y += 1;
  bounds.b.y -= 1;
  return std::make_unique<TDeskTop>(bounds);
}

std::unique_ptr<TStatusLine> TProgram::initStatusLine(TRect bounds) {
  bounds.a.y = bounds.b.y - 1;
  return std::make_unique<TStatusLine>(
      bounds, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) + TStatusItem("", kbF10, cmMenu) +
                  TStatusItem("", kbAltF3, cmClose) + TStatusItem("", kbF6, cmNext));
}

std::unique_ptr<TMenuBar> TProgram::initMenuBar(TRect bounds) {
  bounds.b.y = bounds.a.y + 1;
  return std::make_unique<TMenuBar>(bounds, TMenu{});
}

void TProgram::run() {
  initProgram();
  execute();
}

namespace {

// Whether a view runs modally above the application (a dialog, a message box, a menu).
bool modalAboveApplication(const TGroup& app) {
  for (TView* v = app.current; v != nullptr;) {
    if (v->state & sfModal) return true;
    auto* group = dynamic_cast<TGroup*>(v);
    v = group ? group->current : nullptr;
  }
  return false;
}

}  // namespace

void TProgram::idle() {
  if (statusLine) statusLine->update();
  if (commandSetChanged) {
    commandSetChanged = false;
    message(this, evBroadcast, cmCommandSetChanged, nullptr);  // to the views, see message()
  }
  // A nap when the next pass could do nothing but wait (never while a step is due now; a dialog
  // or menu above the application runs passes of its own, which do no timed work): until input
  // comes, so that a desktop at rest does not spin a core; or, while a mouse button is held (it
  // repeats on the clock) or the program has work on the clock, until the next interrupt (a tick
  // or a key), so that a step that the tick lets through starts on that tick.
  const bool applicationPassNext = !modalAboveApplication(*this);
  if (pending_.empty() && !dos::KeyWaiting() && (!applicationPassNext || nextPassOnlyWaits())) {
    if (mouseHeld_ || !restsUntilInput()) {
      WaitForInterrupt();
    } else {
      WaitForInput();
    }
  }
}

bool TProgram::isValidView(TView& view) {
  if (lowMemory()) {
    outOfMemory();
    return false;
  }
  return view.valid(cmValid);
}

TWindow* TProgram::insertWindow(std::unique_ptr<TWindow> window) {
  window = validView(std::move(window));
  if (!window || deskTop == nullptr) return nullptr;
  return deskTop->insert(std::move(window));
}

std::uint16_t TProgram::executeDialog(std::unique_ptr<TDialog> dialog, TDataRecord* data) {
  dialog = validView(std::move(dialog));
  if (!dialog || deskTop == nullptr) return cmCancel;
  if (data) dialog->setData(*data);
  const std::uint16_t result = deskTop->execView(dialog.get());
  if (result != cmCancel && data) dialog->getData(*data);
  return result;
}

void TProgram::outOfMemory() {}

bool TProgram::readInput(TEvent& event) {
  if (auto m = dos::ReadMouseEvent()) {
    event = TEvent{};
    event.mouse.where = {m->column, m->row};
    event.mouse.buttons = m->buttons;
    event.mouse.doubleClick = m->doubleClick;
    switch (m->kind) {
      case dos::MouseEvent::Kind::Down: event.what = evMouseDown; break;
      case dos::MouseEvent::Kind::Up: event.what = evMouseUp; break;
      case dos::MouseEvent::Kind::Move: event.what = evMouseMove; break;
      default: return false;  // the wheel has no meaning here
    }
    mouseHeld_ = m->buttons != 0;
    lastMouseAutoMs_ = nowMs();
    return true;
  }
  if (dos::KeyWaiting()) {
    event = TEvent{};
    event.what = evKeyDown;
    event.keyDown.keyCode = dos::ReadKey();
    return true;
  }
  if (mouseHeld_) {
    const std::uint64_t now = nowMs();
    if (now - lastMouseAutoMs_ >= kMouseAutoMs) {
      const dos::MouseEvent m = dos::MouseState();
      mouseHeld_ = m.buttons != 0;
      if (mouseHeld_ || !restsUntilInput()) {
        lastMouseAutoMs_ = now;
        event = TEvent{};
        event.what = evMouseAuto;
        event.mouse.where = {m.column, m.row};
        event.mouse.buttons = m.buttons;
        return true;
      }
    }
  }
  return false;
}

void TProgram::getEvent(TEvent& event) {
  resetCursor();
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else if (!readInput(event)) {
    idle();
    event = TEvent{};
  }
  // The status line's keys and clicks work while the desktop itself is in charge.
  if (statusLine && !modalAboveApplication(*this)) {
    if ((event.what & evKeyDown) ||
        ((event.what & evMouseDown) && firstThat([&](TView& v) { return v.containsMouse(event); }) == statusLine)) {
      statusLine->handleEvent(event);
    }
  }
}

void TProgram::putEvent(const TEvent& event) { pending_.push_back(event); }

bool TProgram::eventAvail() {
  if (!pending_.empty()) return true;
  TEvent event;
  if (!readInput(event)) return false;
  pending_.push_back(event);
  return true;
}

void TProgram::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    // Alt-1 .. Alt-9 select the window of that number.
    const char c = getAltChar(event.keyDown.keyCode);
    if (c >= '1' && c <= '9' && deskTop) {
      TEvent select = broadcastEvent(cmSelectWindowNum);
      select.message.infoInt = c - '0';
      deskTop->handleEvent(select);
      if (select.what == evNothing) clearEvent(event);
    }
  }
  TGroup::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmQuit) {
    endModal(cmQuit);
    clearEvent(event);
  }
}

TPalette TProgram::getPalette() const {
  switch (appPalette) {
    case apBlackWhite: return TPalette(cpAppBlackWhite);
    case apMonochrome: return TPalette(cpAppMonochrome);
    default: return TPalette(cpAppColor);
  }
}
