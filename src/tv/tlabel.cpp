/*
 * Shows a caption and passes the focus on to the linked control. Mouse and key events end in
 * focusLink, while focus broadcasts only update light, which selects the colours in draw.
 */
#include "tv/tlabel.h"

#include <cctype>

#include "tv/tgroup.h"

namespace {
// normal text, selected text, normal shortcut, selected shortcut
constexpr std::string_view cpLabel = paletteBytes("\x07\x08\x09\x09");
}  // namespace

TLabel::TLabel(const TRect& bounds, std::string_view aText, TView* aLink) : TStaticText(bounds, aText), link(aLink) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

TPalette TLabel::getPalette() const { return TPalette(cpLabel); }

void TLabel::draw() {
  // The low byte picks the text colour and the high byte the hot letter's: entries 2 and 4 when
  // lit, 1 and 3 otherwise.
  const std::uint16_t colors = light ? getColor(0x0402) : getColor(0x0301);
  TDrawBuffer b;
  b.moveChar(0, ' ', static_cast<std::uint8_t>(colors & 0xFF), size.x);
  b.moveCStr(1, text, colors);
  writeLine(0, 0, size.x, 1, b);
}

void TLabel::focusLink(TEvent& event) {
  if (link != nullptr && (link->options & ofSelectable) && !(link->state & sfDisabled)) link->focus();
  // Cleared even when the link cannot take the focus, so the click or key counts as used.
  clearEvent(event);
}

void TLabel::handleEvent(TEvent& event) {
  TStaticText::handleEvent(event);
  switch (event.what) {
    case evMouseDown:
      focusLink(event);
      break;
    case evKeyDown: {
      const char c = hotKey(text);
      if (c == 0) break;
      const std::uint8_t typed = event.keyDown.charCode();
      if (event.keyDown.keyCode == getAltCode(c) ||
          (owner != nullptr && owner->phase == TGroup::Phase::postProcess && typed != 0 &&
           std::toupper(typed) == static_cast<unsigned char>(c))) {
        focusLink(event);
      }
      break;
    }
    case evBroadcast:
      if (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus) {
        // The link's own state decides, not the sender, so broadcasts about other views cause no
        // redraw.
        const bool lit = link != nullptr && (link->state & sfFocused);
        if (lit != light) {
          light = lit;
          drawView();
        }
      }
      break;
    default:
      break;
  }
}
