/*
 * Edits a string through a window of size.x - 2 text columns, with one column at each edge kept
 * for the arrows. curPos, firstPos, selStart and selEnd are all offsets into data, and an empty
 * selection has selStart equal to selEnd. A key press is handled as a transaction: save the state,
 * change data, let checkValid judge it, restore on refusal, then adjustFirstPos and redraw. Code
 * that changes data elsewhere must bring the offsets back in line itself, as setData does through
 * selectAll.
 */
#include "tv/tinputline.h"

#include <algorithm>

namespace {
// passive, active, selected text, arrows
constexpr std::string_view cpInputLine = paletteBytes("\x13\x13\x14\x15");

constexpr std::uint16_t kbCtrlY = 0x1519;
constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';
}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen, std::unique_ptr<TValidator> aValidator)
    : TView(bounds), maxLen(std::max(0, aMaxLen)), validator(std::move(aValidator)) {
  state |= sfCursorVis;
  // ofFirstClick lets the click that selects the line also act in it, so one click is enough to
  // place the cursor.
  options |= ofSelectable | ofFirstClick;
}

TInputLine::~TInputLine() = default;

TPalette TInputLine::getPalette() const { return TPalette(cpInputLine); }

void TInputLine::setValidator(std::unique_ptr<TValidator> v) { validator = std::move(v); }

bool TInputLine::canScroll(int delta) const {
  if (delta < 0) return firstPos > 0;
  // The 2 stands for the arrow columns: at size.x 10 and firstPos 0, 8 characters fit (10 > 10
  // fails) and 9 can scroll (11 > 10).
  if (delta > 0) return static_cast<int>(data.size()) - firstPos + 2 > size.x;
  return false;
}

void TInputLine::draw() {
  const std::uint8_t color = (state & sfFocused) ? mapColor(2) : mapColor(1);
  TDrawBuffer b;
  b.moveChar(0, ' ', color, size.x);
  if (firstPos < static_cast<int>(data.size())) {
    b.moveBuf(1, std::string_view(data).substr(static_cast<std::size_t>(firstPos)), color, size.x - 2);
  }
  if (canScroll(1)) b.moveChar(size.x - 1, kRightArrow, mapColor(4), 1);
  if (state & sfFocused) {
    if (canScroll(-1)) b.moveChar(0, kLeftArrow, mapColor(4), 1);
    // The selection is cut to the visible part: with firstPos 5, a selection from 3 to 8 gives l =
    // 0 and r = 3, which colours columns 1 to 3.
    const int l = std::max(0, selStart - firstPos);
    const int r = std::min(size.x - 2, selEnd - firstPos);
    for (int i = l; i < r; ++i) b.putAttribute(i + 1, mapColor(3));
  }
  writeLine(0, 0, size.x, size.y, b);
  setCursor(curPos - firstPos + 1, 0);
}

void TInputLine::selectAll(bool enable) {
  selStart = 0;
  curPos = selEnd = enable ? static_cast<int>(data.size()) : 0;
  // Leaves the cursor in the last column when the text is too long: 20 characters at size.x 10
  // give firstPos 12 and cursor column 20 - 12 + 1 = 9.
  firstPos = std::max(0, curPos - size.x + 2);
  drawView();
}

void TInputLine::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // A change of sfActive matters only for the selected line, so that activating a window does not
  // select the text of its other lines.
  if (aState == sfSelected || (aState == sfActive && (state & sfSelected))) {
    selectAll(enable);
  } else if (aState & sfFocused) {
    drawView();
  }
}

void TInputLine::getData(TDataFields record) { record[0] = data; }

void TInputLine::setData(TConstDataFields record) {
  data = std::get<std::string>(record[0]);
  if (static_cast<int>(data.size()) > maxLen) data.resize(static_cast<std::size_t>(maxLen));
  selectAll(true);
}

bool TInputLine::valid(std::uint16_t command) {
  if (!validator) return TView::valid(command);
  // cmValid asks only whether the validator itself is usable, so the text is not examined here.
  if (command == cmValid) return validator->status == vsOk;
  // Cancelling must work with an unfinished text, so cmCancel passes without a check.
  if (command != cmCancel && !validator->valid(data)) {
    select();
    return false;
  }
  return true;
}

void TInputLine::restore(const Saved& s) {
  data = s.data;
  curPos = s.curPos;
  firstPos = s.firstPos;
  selStart = s.selStart;
  selEnd = s.selEnd;
}

// Works on a copy because the validator may alter the text it is given; data changes only after
// acceptance. The caller must have saved the state, since a refusal leaves the edit in data.
bool TInputLine::checkValid(bool noAutoFill) {
  if (!validator) return true;
  // With voOnAppend, an edit that leaves the cursor before the end of the text is accepted
  // unchecked.
  if ((validator->options & voOnAppend) && curPos < static_cast<int>(data.size())) return true;
  const int oldLength = static_cast<int>(data.size());
  std::string edited = data;
  if (!validator->isValidInput(edited, noAutoFill)) return false;
  if (static_cast<int>(edited.size()) > maxLen) edited.resize(static_cast<std::size_t>(maxLen));
  data = edited;
  // A cursor at the end follows text that the validator appended: if "12" comes back as "12/",
  // curPos goes from 2 to 3.
  if (curPos >= oldLength && static_cast<int>(data.size()) > oldLength) curPos = static_cast<int>(data.size());
  return true;
}

// Collapses the cursor to the start of the removed text; without a selection data and curPos stay
// as they are.
void TInputLine::deleteSelect() {
  if (selStart < selEnd) {
    data.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    curPos = selStart;
  }
  selStart = selEnd = 0;
}

void TInputLine::adjustFirstPos() {
  // The clamp comes first because firstPos is derived from curPos below: at size.x 10, curPos 12
  // needs firstPos of at least 4, which puts the cursor in column 9.
  curPos = std::clamp(curPos, 0, static_cast<int>(data.size()));
  if (firstPos > curPos) firstPos = curPos;
  const int lastVisibleStart = curPos - size.x + 2;
  if (firstPos < lastVisibleStart) firstPos = lastVisibleStart;
  firstPos = std::max(0, firstPos);
}

int TInputLine::mousePos(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  // Text starts in column 1, so a click in column 3 with firstPos 4 means offset 6; clicks past
  // the text go to its end.
  const int pos = std::max(0, mouse.x - 1) + firstPos;
  return std::clamp(pos, 0, static_cast<int>(data.size()));
}

int TInputLine::mouseDelta(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  if (mouse.x <= 0) return -1;
  if (mouse.x >= size.x - 1) return 1;
  return 0;
}

void TInputLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (!(state & sfSelected)) return;
  switch (event.what) {
    case evMouseDown: {
      if (event.mouse.doubleClick) {
        selectAll(true);
        clearEvent(event);
        break;
      }
      // The anchor stays fixed during the drag while the cursor moves: anchor 6 and mouse offset 2
      // select 2 to 6 with the cursor at 2.
      const int anchor = mousePos(event);
      do {
        // Scrolling happens only on the repeat events of a held button, and before mousePos, which
        // reads the new firstPos.
        if (event.what == evMouseAuto) {
          const int delta = mouseDelta(event);
          if (canScroll(delta)) firstPos += delta;
        }
        curPos = mousePos(event);
        selStart = std::min(anchor, curPos);
        selEnd = std::max(anchor, curPos);
        drawView();
      } while (mouseEvent(event, evMouseMove | evMouseAuto));
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      // Taken before any change, so a refused edit also gets its cursor, scroll position and
      // selection back.
      const Saved before = save();
      const int length = static_cast<int>(data.size());
      bool edited = false;
      switch (event.keyDown.keyCode) {
        case kbLeft:
          if (curPos > 0) --curPos;
          selStart = selEnd = 0;
          break;
        case kbRight:
          if (curPos < length) ++curPos;
          selStart = selEnd = 0;
          break;
        case kbHome:
          curPos = 0;
          selStart = selEnd = 0;
          break;
        case kbEnd:
          curPos = length;
          selStart = selEnd = 0;
          break;
        case kbBack:
          if (selStart < selEnd) {
            deleteSelect();
          } else if (curPos > 0) {
            data.erase(static_cast<std::size_t>(curPos - 1), 1);
            --curPos;
            // Moving firstPos along with curPos keeps the cursor in its screen column while a
            // scrolled text shrinks.
            if (firstPos > 0) --firstPos;
          }
          edited = true;
          break;
        case kbDel:
          if (selStart < selEnd) {
            deleteSelect();
          } else if (curPos < length) {
            data.erase(static_cast<std::size_t>(curPos), 1);
          }
          edited = true;
          break;
        case kbIns:
          setState(sfCursorIns, !(state & sfCursorIns));
          break;
        case kbCtrlY:
          data.clear();
          curPos = 0;
          selStart = selEnd = 0;
          edited = true;
          break;
        default: {
          const std::uint8_t c = event.keyDown.charCode();
          // Returning without clearEvent leaves the key to other views, such as the history button
          // that waits for Down.
          if (c < ' ') return;  // not ours: Tab, Enter, Esc, function keys ...
          // Removing the selection before the length test makes room, so a full line can still be
          // replaced by typing.
          deleteSelect();
          if ((state & sfCursorIns) && curPos < static_cast<int>(data.size())) {
            data.erase(static_cast<std::size_t>(curPos), 1);  // overwrite mode
          }
          // A full line drops the character in insert mode; in overwrite mode the erase above has
          // freed one place.
          if (static_cast<int>(data.size()) < maxLen) {
            data.insert(static_cast<std::size_t>(curPos), 1, static_cast<char>(c));
            ++curPos;
          }
          edited = true;
          break;
        }
      }
      // The verdict must come before adjustFirstPos, which has to work on the text that finally
      // stays.
      if (edited && !checkValid(false)) restore(before);
      adjustFirstPos();
      drawView();
      clearEvent(event);
      break;
    }
    default:
      break;
  }
}
