/*
 * Draws a button and turns clicks, keys and broadcasts into one call of press(), which sends the
 * command. The default role is passed around by broadcasts through the owner: a button gaining the
 * focus grabs it, and the one built with bfDefault yields it and takes it back on release. flags
 * holds the fixed setting, while amDefault says who has the role now.
 */
#include "tv/tbutton.h"

#include <cctype>

#include "tv/tgroup.h"

namespace {
// normal text, default text, selected text, disabled text, normal shortcut, default shortcut,
// selected shortcut, shadow
constexpr std::string_view cpButton = paletteBytes("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F");

constexpr char kShadowTop = '\xDC';     // lower half block beside the first line
constexpr char kShadowSide = '\xDB';    // full block beside further lines
constexpr char kShadowBottom = '\xDF';  // upper half blocks under the button

char upper(std::uint8_t c) { return static_cast<char>(std::toupper(c)); }
}  // namespace

TButton::TButton(const TRect& bounds, std::string_view aTitle, std::uint16_t aCommand, std::uint16_t aFlags)
    : TView(bounds), title(aTitle), command(aCommand), flags(aFlags), amDefault((aFlags & bfDefault) != 0) {
  // Pre- and post-processing let the button see keys while another view has the focus, which its
  // hot keys depend on.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
  if (!commandEnabled(command)) state |= sfDisabled;
}

TPalette TButton::getPalette() const { return TPalette(cpButton); }

void TButton::draw() { drawState(false); }

// The last row and one side column belong to the shadow. Pressed, the body moves one column to the
// right over the side shadow, and the half blocks below are left out.
void TButton::drawState(bool down) {
  std::uint16_t colors;
  if (state & sfDisabled) {
    // The low byte picks the palette entry for the text, the high byte the one for the shortcut
    // letter. Disabled comes first, so it overrides the selected and default looks.
    colors = getColor(0x0404);
  } else if (getState(sfSelected | sfActive)) {
    colors = getColor(0x0703);
  } else if (amDefault) {
    colors = getColor(0x0602);
  } else {
    colors = getColor(0x0501);
  }
  const auto body = static_cast<std::uint8_t>(colors & 0xFF);
  const auto shadow = static_cast<std::uint8_t>(getColor(8) & 0xFF);
  const int shadowColumn = size.x - 1;  // the body is columns 0 .. size.x - 2
  // A button two rows high has its title in row 0, one of four rows in row 1.
  const int titleRow = size.y / 2 - 1;
  const int shift = down ? 1 : 0;

  TDrawBuffer b;
  for (int y = 0; y <= size.y - 2; ++y) {
    b.moveChar(0, ' ', body, size.x);
    if (down) {
      b.putAttribute(0, shadow);
    } else {
      b.putAttribute(shadowColumn, shadow);
      b.putChar(shadowColumn, y == 0 ? kShadowTop : kShadowSide);
    }
    if (y == titleRow) {
      const int width = size.x - 1;
      // "Abbruch" in a button 10 wide starts at (9 - 7) / 2 = 1. A title wider than the body would
      // start below zero and is set to column 0.
      int start = (flags & bfLeftJust) ? 1 : (width - cstrlen(title)) / 2;
      if (start < 0) start = 0;
      b.moveCStr(start + shift, title, colors);
    }
    writeLine(0, y, size.x, 1, b);
  }
  b.moveChar(0, ' ', shadow, size.x);
  if (!down) b.moveChar(1, kShadowBottom, shadow, size.x - 1);
  writeLine(0, size.y - 1, size.x, 1, b);
}

void TButton::handleEvent(TEvent& event) {
  // A click on a disabled button is used up here, before the base class handles it.
  if (event.what == evMouseDown && (state & sfDisabled)) {
    clearEvent(event);
    return;
  }
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      TRect clickRect = getExtent();
      clickRect.b.x -= 1;  // not the shadow
      clickRect.b.y -= 1;
      bool down = false;
      // The body runs once for the initial click, so the button goes down at once. It is redrawn
      // just when the mouse crosses its edge.
      do {
        const bool inside = clickRect.contains(makeLocal(event.mouse.where));
        if (inside != down) {
          down = inside;
          drawState(down);
        }
      } while (mouseEvent(event, evMouseMove));
      // Letting go outside the body leaves down false and cancels the press.
      if (down) {
        drawState(false);
        press();
      }
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      if (state & sfDisabled) break;
      const char c = hotKey(title);
      const std::uint16_t key = event.keyDown.keyCode;
      // The test for c matters: getAltCode(0) is 0 and would match kbNoKey on a title without a
      // hot key.
      const bool altHotKey = c != 0 && key == getAltCode(c);
      // A plain letter waits for the post-process phase, so a focused input line can take it as
      // text first.
      const bool plainHotKey = c != 0 && owner != nullptr && owner->phase == TGroup::Phase::postProcess &&
                               event.keyDown.charCode() != 0 && upper(event.keyDown.charCode()) == c;
      const bool space = (state & sfFocused) && event.keyDown.charCode() == ' ';
      if (altHotKey || plainHotKey || space) {
        press();
        clearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.message.command) {
        case cmDefault:
          if (amDefault && !(state & sfDisabled)) {
            press();
            clearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          // Buttons without bfDefault ignore both broadcasts; their role changes in makeDefault().
          if (flags & bfDefault) {
            amDefault = event.message.command == cmReleaseDefault;
            drawView();
          }
          break;
        case cmCommandSetChanged: {
          const bool disabled = !commandEnabled(command);
          // Compared first, so that a change to other commands causes no redraw.
          if (disabled != ((state & sfDisabled) != 0)) {
            setState(sfDisabled, disabled);
            drawView();
          }
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TButton::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfSelected | sfActive)) drawView();
  // The default role follows the focus, in both directions.
  if (aState & sfFocused) makeDefault(enable);
}

void TButton::makeDefault(bool enable) {
  // The dialog's own default button changes its role through the broadcasts above, so gaining or
  // losing the focus does nothing here.
  if (flags & bfDefault) return;
  if (enable == amDefault) return;
  if (owner != nullptr) message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  amDefault = enable;
  drawView();
}

void TButton::press() {
  // Goes out ahead of the command, so the owner's views can record their texts before anything
  // acts on it.
  if (owner != nullptr) message(owner, evBroadcast, cmRecordHistory, nullptr);
  if (flags & bfBroadcast) {
    if (owner != nullptr) message(owner, evBroadcast, command, this);
  } else {
    putEvent(commandEvent(command, this));
  }
}
