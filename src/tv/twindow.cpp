/*
 * Fits a framed, titled window onto a group: views inside see events first, and the window then
 * acts on what they leave. Whether close, zoom, move and grow apply is decided by `flags`, which
 * both handleEvent and setState consult. zoom and its limits work together through sizeLimits,
 * with `zoomRect` holding the bounds to return to.
 */
#include "tv/twindow.h"

#include <memory>

#include "tv/tframe.h"
#include "tv/tscrollbar.h"

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int aNumber)
    : TGroup(bounds), zoomRect(getBounds()), number(aNumber), title(aTitle) {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  // The group owns the frame; `frame` is only a plain pointer to it.
  frame = insert(std::make_unique<TFrame>(getExtent()));
}

void TWindow::close() {
  // valid(cmClose) can refuse, and then the window stays open.
  if (owner && valid(cmClose)) owner->destroy(this);  // the window is gone after this
}

const std::string& TWindow::getTitle(int) { return title; }

void TWindow::zoom() {
  if (owner == nullptr) return;
  TPoint minSize, maxSize;
  sizeLimits(minSize, maxSize);
  // Full size is the only sign of being zoomed. Until the first zoom `zoomRect` holds the
  // constructor's bounds, so a window created at full size keeps them.
  if (size != maxSize) {
    zoomRect = getBounds();
    locate(TRect(0, 0, maxSize.x, maxSize.y));
  } else {
    locate(zoomRect);
  }
}

void TWindow::handleEvent(TEvent& event) {
  TGroup::handleEvent(event);
  switch (event.what) {
    case evCommand:
      switch (event.message.command) {
        case cmClose:
          if ((flags & wfClose) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
            // Cleared before close(), because no member may be used once the window is destroyed.
            clearEvent(event);
            if (state & sfModal) {
              putEvent(commandEvent(cmCancel));
            } else {
              close();
            }
          }
          break;
        case cmZoom:
          if ((flags & wfZoom) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
            zoom();
            clearEvent(event);
          }
          break;
        default:
          break;
      }
      break;
    case evKeyDown:
      if (event.keyDown.keyCode == kbTab) {
        focusNext(false);
        clearEvent(event);
      } else if (event.keyDown.keyCode == kbShiftTab) {
        focusNext(true);
        clearEvent(event);
      }
      break;
    case evBroadcast:
      // A window without a number never answers, even to a broadcast carrying 0.
      if (event.message.command == cmSelectWindowNum && event.message.infoInt == number && number != wnNoNumber &&
          (options & ofSelectable)) {
        select();
        clearEvent(event);
      }
      break;
    default:
      break;
  }
}

TPalette TWindow::getPalette() const {
  switch (palette) {
    case wpCyanWindow: return TPalette(cpCyanWindow);
    case wpGrayWindow: return TPalette(cpGrayWindow);
    default: return TPalette(cpBlueWindow);
  }
}

void TWindow::setState(std::uint16_t aState, bool enable) {
  TGroup::setState(aState, enable);
  if (aState & sfSelected) {
    // This re-enters the override with sfActive alone, so the command part below is not run a
    // second time.
    setState(sfActive, enable);
    // The set is rebuilt from `flags` each time. If they change while the window is selected, the
    // commands disabled later differ from those enabled.
    TCommandSet windowCommands;
    windowCommands.set(cmNext).set(cmPrev);
    if (flags & (wfGrow | wfMove)) windowCommands.set(cmResize);
    if (flags & wfClose) windowCommands.set(cmClose);
    if (flags & wfZoom) windowCommands.set(cmZoom);
    if (enable) {
      enableCommands(windowCommands);
    } else {
      disableCommands(windowCommands);
    }
  }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
  TView::sizeLimits(min, max);
  // Only the minimum is replaced; the base class's maximum remains, and zoom() relies on it.
  min = minWinSize;
}

TScrollBar* TWindow::standardScrollBar(std::uint16_t aOptions) {
  const TRect r = getExtent();
  // The bar leaves the corners free. For a 40 by 12 window the vertical bar takes column 39, rows
  // 1 to 10, the horizontal one row 11, columns 2 to 37.
  const TRect bounds = (aOptions & sbVertical) ? TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1)
                                               : TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  auto bar = std::make_unique<TScrollBar>(bounds);
  // Set before the move below, which leaves `bar` empty.
  if (aOptions & sbHandleKeyboard) bar->options |= ofPostProcess;
  return insert(std::move(bar));
}
