/*
 * Draws a window's border and turns mouse presses on it into commands or drags. Both halves read
 * the owning window's flags, size limits and state, and the columns that draw uses for icons are
 * the ones handleEvent tests, so they have to change together. Closing and zooming are posted as
 * commands to the window, while moving and resizing run at once in dragView.
 */
#include "tv/tframe.h"

#include "tv/twindow.h"

namespace {

// Frame characters: corners top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
struct FrameChars {
  char tl, tr, bl, br, h, v;
};
constexpr FrameChars kDouble{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
constexpr FrameChars kSingle{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};

constexpr int kCloseIconX = 2;   // "[■]" at columns 2-4
constexpr int kZoomIconRight = 5;  // "[↑]" from size.x - 5

// Null when the owner is not a window; the frame then draws a bare border and ignores the mouse.
TWindow* windowOf(const TFrame& frame) { return dynamic_cast<TWindow*>(frame.owner); }

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

void TFrame::draw() {
  TWindow* window = windowOf(*this);
  // Dragging counts as passive here, which gives single lines and hides the icons until the drag
  // ends.
  const bool active = (state & sfActive) && !(state & sfDragging);
  const std::uint8_t frameColor = mapColor(state & sfDragging ? 5 : active ? 3 : 1);
  const std::uint8_t titleColor = mapColor(active ? 4 : 2);
  const std::uint8_t iconColor = mapColor(5);
  const FrameChars& c = active ? kDouble : kSingle;
  const std::uint8_t flags = window ? window->flags : 0;

  TDrawBuffer b;
  // Top line: border, title, icons, number.
  b.moveChar(0, c.h, frameColor, size.x);
  b.putChar(0, c.tl);
  b.putChar(size.x - 1, c.tr);
  if (window && !window->title.empty()) {
    // Ten columns are kept free of title text. At width 30 a title of 26 is cut to 20 and starts
    // at column 5, with blanks at 4 and 25. Number and icons are drawn later and win where they
    // overlap.
    const int room = size.x - 10;
    if (room > 0) {
      std::string_view title = window->title;
      if (static_cast<int>(title.size()) > room) title = title.substr(0, static_cast<std::size_t>(room));
      const int x = (size.x - static_cast<int>(title.size())) / 2;
      b.moveChar(x - 1, ' ', titleColor, 1);
      b.moveStr(x, title, titleColor);
      b.moveChar(x + static_cast<int>(title.size()), ' ', titleColor, 1);
    }
  }
  if (window && window->number != wnNoNumber && window->number < 10) {
    // The number stays clear of the zoom icon: at width 40 it stands at column 33 with wfZoom,
    // otherwise at 37. It goes by the flag alone, so it does not jump when the window turns
    // passive. Only one digit fits, hence the limit below 10.
    const int x = size.x - ((flags & wfZoom) ? 7 : 3);
    b.moveChar(x, static_cast<char>('0' + window->number), frameColor, 1);
  }
  // The tildes switch between the two colours: the low byte paints the brackets, the high byte the
  // icon.
  if (active && (flags & wfClose)) b.moveCStr(kCloseIconX, "[~\xFE~]", static_cast<std::uint16_t>(frameColor | (iconColor << 8)));
  if (active && (flags & wfZoom)) {
    TPoint minSize, maxSize;
    window->sizeLimits(minSize, maxSize);
    const char icon = (window->size == maxSize) ? '\x12' : '\x18';
    const char text[] = {'[', '~', icon, '~', ']'};
    b.moveCStr(size.x - kZoomIconRight, std::string_view(text, sizeof text), static_cast<std::uint16_t>(frameColor | (iconColor << 8)));
  }
  writeLine(0, 0, size.x, 1, b);

  // Sides; the window's interior covers the middle.
  b.moveChar(0, ' ', frameColor, size.x);
  b.putChar(0, c.v);
  b.putChar(size.x - 1, c.v);
  writeLine(0, 1, size.x, size.y - 2, b);

  // Bottom line, with the resize corner of an active resizable window.
  b.moveChar(0, c.h, frameColor, size.x);
  b.putChar(0, c.bl);
  b.putChar(size.x - 1, c.br);
  if (active && (flags & wfGrow)) {
    b.moveChar(size.x - 2, '\xC4', iconColor, 1);
    b.moveChar(size.x - 1, '\xD9', iconColor, 1);
  }
  writeLine(0, size.y - 1, size.x, 1, b);
}

void TFrame::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  TWindow* window = windowOf(*this);
  if (event.what != evMouseDown || window == nullptr) return;
  const TPoint mouse = makeLocal(event.mouse.where);
  const bool active = state & sfActive;
  // Queued rather than carried out here, so the window is not closed while its frame is still
  // handling the press.
  auto putCommand = [&](std::uint16_t command) { putEvent(commandEvent(command, window)); };
  if (mouse.y == 0) {
    if (active && (window->flags & wfClose) && mouse.x >= kCloseIconX && mouse.x <= kCloseIconX + 2) {
      // The close icon acts when the button goes up on it.
      while (mouseEvent(event, evMouseMove)) {
      }
      // mouseEvent has refilled the event, so this is where the button was released; letting go
      // elsewhere cancels the close.
      const TPoint up = makeLocal(event.mouse.where);
      if (up.y == 0 && up.x >= kCloseIconX && up.x <= kCloseIconX + 2) putCommand(cmClose);
      clearEvent(event);
      return;
    }
    // Tested before the move below, which would otherwise take a press on the icon as the start of
    // a drag. A double click counts anywhere on the top line outside an active close icon.
    if (active && (window->flags & wfZoom) &&
        (event.mouse.doubleClick || (mouse.x >= size.x - kZoomIconRight && mouse.x <= size.x - kZoomIconRight + 2))) {
      putCommand(cmZoom);
      clearEvent(event);
      return;
    }
    if (window->flags & wfMove) {
      TPoint minSize, maxSize;
      window->sizeLimits(minSize, maxSize);
      window->dragView(event, window->dragMode | dmDragMove, window->owner->getExtent(), minSize, maxSize);
      clearEvent(event);
    }
    return;
  }
  // The same two corner columns that draw highlights: 38 and 39 at width 40.
  if (active && (window->flags & wfGrow) && mouse.y == size.y - 1 && mouse.x >= size.x - 2) {
    TPoint minSize, maxSize;
    window->sizeLimits(minSize, maxSize);
    window->dragView(event, window->dragMode | dmDragGrow, window->owner->getExtent(), minSize, maxSize);
    clearEvent(event);
  }
}

TPalette TFrame::getPalette() const { return TPalette(cpFrame); }

void TFrame::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // Both flags change the line style and the icons, so the border has to be repainted.
  if (aState & (sfActive | sfDragging)) drawView();
}
