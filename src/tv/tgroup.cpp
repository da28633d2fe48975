/*
 * Keeps child views in one vector whose order serves as Z-order, tab order and data order, and
 * routes events, state, drawing and data through it. Insertion and removal go through place and
 * take, while setCurrent moves selection and focus. execView builds on these to run a view
 * modally, looping in execute until endModal sets endState and valid accepts it. Handlers may add
 * or remove views, so event delivery checks membership again before it touches a child.
 */
#include "tv/tgroup.h"

#include <algorithm>
#include <stdexcept>
#include <string>

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable | ofBuffered;
  eventMask = 0xFFFF;
}

TGroup::~TGroup() {
  // The views go front to back; none of them draws or reaches back into the group any more.
  lockFlag_ = 1;
  current = nullptr;
  // With the slots moved out, a lookup from a dying view finds an empty group. Borrowed slots own
  // nothing, so their views survive.
  std::vector<Slot> views = std::move(views_);
  views_.clear();
  for (auto& slot : views) slot.view->owner = nullptr;
  while (!views.empty()) views.pop_back();
}

// --- Membership ------------------------------------------------------------------------------

std::size_t TGroup::indexOf(const TView* view) const {
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i].view == view) return i;
  }
  return views_.size();
}

TView* TGroup::first() const { return views_.empty() ? nullptr : views_.front().view; }
TView* TGroup::last() const { return views_.empty() ? nullptr : views_.back().view; }

void TGroup::place(Slot slot, TView* target) {
  const std::size_t at = target ? indexOf(target) + 1 : 0;
  slot.view->owner = this;
  // A target at index 2 puts the view at 3, no target at 0. For an absent target indexOf gives the
  // count, and the clamp turns that into the end.
  views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(std::min(at, views_.size())), std::move(slot));
}

TGroup::Slot TGroup::take(TView* view) {
  const std::size_t i = indexOf(view);
  if (i == views_.size()) return Slot{nullptr, nullptr};
  Slot slot = std::move(views_[i]);
  views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(i));
  return slot;
}

void TGroup::insertSlot(Slot slot, TView* target) {
  TView* view = slot.view;
  if (view->options & ofCenterX) view->origin.x = (size.x - view->size.x) / 2;
  if (view->options & ofCenterY) view->origin.y = (size.y - view->size.y) / 2;
  const bool wasVisible = view->state & sfVisible;
  // Linked in while hidden, so that show() below makes the change to visible with the owner
  // already set. A view that came hidden stays hidden.
  view->state &= static_cast<std::uint16_t>(~sfVisible);
  place(std::move(slot), target);
  if (wasVisible) view->show();
}

void TGroup::insertView(std::unique_ptr<TView> view, TView* target) {
  if (!view) return;
  TView* raw = view.get();
  insertSlot(Slot{raw, std::move(view)}, target);
}

std::unique_ptr<TView> TGroup::remove(TView* view) {
  if (view == nullptr || indexOf(view) == views_.size()) return nullptr;
  const bool wasVisible = view->state & sfVisible;
  // Hiding and giving up the selection need the view still linked to its owner, so both come
  // before take.
  view->hide();
  // A current view that is still current (not selectable: a modal one) gives up focus and
  // selection, hidden, so it draws nothing on its way out.
  if (current == view) setCurrent(nullptr, SelectMode::normalSelect);
  Slot slot = take(view);
  view->owner = nullptr;
  // Sets the bit directly, without drawing, so that a later insert shows the view again.
  if (wasVisible) view->state |= sfVisible;
  // Also empty for a view borrowed by execView, although it has been taken out.
  return std::move(slot.owned);
}

void TGroup::destroy(TView* view) { remove(view).reset(); }

void TGroup::forEach(const std::function<void(TView&)>& action) {
  // A snapshot, so that an action may insert or remove views; removed ones are skipped.
  std::vector<TView*> views;
  views.reserve(views_.size());
  for (const auto& slot : views_) views.push_back(slot.view);
  for (TView* v : views) {
    // Compares addresses only, so a destroyed view is not touched. Views inserted by an action
    // wait for the next pass.
    if (indexOf(v) != views_.size()) action(*v);
  }
}

TView* TGroup::firstThat(const std::function<bool(TView&)>& test) {
  // Walks the live vector, so the test must not insert or remove views.
  for (const auto& slot : views_) {
    if (test(*slot.view)) return slot.view;
  }
  return nullptr;
}

TView* TGroup::firstMatch(std::uint16_t aState, std::uint16_t aOptions) {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    TView* v = it->view;
    // All the bits asked for must be set; 0 asks for none.
    if ((v->state & aState) == aState && (v->options & aOptions) == aOptions) return v;
  }
  return nullptr;
}

// --- Selection -------------------------------------------------------------------------------

void TGroup::focusView(TView* view, bool enable) {
  if ((state & sfFocused) && view) view->setState(sfFocused, enable);
}

void TGroup::setCurrent(TView* view, SelectMode mode) {
  if (current == view) return;
  lock();
  // The old view loses focus before selection, the new one is selected before it is focused.
  // enterSelect leaves the old view marked as selected and leaveSelect does not mark it again, so
  // a selection outlasts a modal run.
  focusView(current, false);
  if (mode != SelectMode::enterSelect && current) current->setState(sfSelected, false);
  if (mode != SelectMode::leaveSelect && view) view->setState(sfSelected, true);
  focusView(view, true);
  current = view;
  unlock();
}

void TGroup::resetCurrent() { setCurrent(firstMatch(sfVisible, ofSelectable), SelectMode::normalSelect); }

TView* TGroup::findNext(bool forwards) {
  if (views_.empty()) return nullptr;
  const std::size_t n = views_.size();
  // Without a current view the start lies one step before the end to be tried first: of 3 views,
  // forwards begins at index 2 and backwards at 0.
  std::size_t i = current ? indexOf(current) : (forwards ? 0 : n - 1);
  if (i == n) i = 0;
  for (std::size_t step = 0; step < n; ++step) {
    i = forwards ? (i + n - 1) % n : (i + 1) % n;
    TView* v = views_[i].view;
    if ((v->state & (sfVisible | sfDisabled)) == sfVisible && (v->options & ofSelectable)) {
      // Coming back round to the current view counts as finding nothing.
      return v != current ? v : nullptr;
    }
  }
  return nullptr;
}

void TGroup::selectNext(bool forwards) {
  if (TView* v = findNext(forwards)) v->select();
}

bool TGroup::focusNext(bool forwards) {
  TView* v = findNext(forwards);
  // Having nowhere to go is success; only a refused focus change gives false.
  return v == nullptr || v->focus();
}

// --- Modal execution -------------------------------------------------------------------------

std::uint16_t TGroup::execView(TView* view) {
  if (view == nullptr) return cmCancel;
  const std::uint16_t saveOptions = view->options;
  TGroup* const saveOwner = view->owner;
  TView* const saveCurrent = current;
  TCommandSet saveCommands;
  getCommands(saveCommands);

  // The modal view is current without taking part in selection.
  view->options &= static_cast<std::uint16_t>(~ofSelectable);
  view->setState(sfModal, true);
  // The empty owner pointer leaves the view with the caller, so removing it later does not destroy
  // it.
  if (saveOwner == nullptr) insertSlot(Slot{view, nullptr}, last());
  setCurrent(view, SelectMode::enterSelect);
  const std::uint16_t result = view->execute();
  if (saveOwner == nullptr) {
    remove(view);
  }
  setCurrent(saveCurrent, SelectMode::leaveSelect);
  view->setState(sfModal, false);
  // Restored after the removal, so the view stays out of selection until it has left the group.
  view->options = saveOptions;
  setCommands(saveCommands);
  return result;
}

std::uint16_t TGroup::execute() {
  do {
    endState = 0;
    do {
      TEvent event;
      getEvent(event);
      handleEvent(event);
      if (event.what != evNothing) eventError(event);
    } while (endState == 0);
  } while (!valid(endState));
  // Reached only when valid accepts the command. A refusal starts the outer loop again, which
  // resets endState and keeps the view open.
  return endState;
}

void TGroup::endModal(std::uint16_t command) {
  if (state & sfModal) {
    endState = command;
  } else {
    TView::endModal(command);
  }
}

void TGroup::eventError(TEvent&) {}

// --- Drawing ---------------------------------------------------------------------------------

void TGroup::lock() { ++lockFlag_; }

void TGroup::unlock() {
  // Locks nest: after two locks the first unlock only counts down. The flag is cleared before
  // drawing, and a surplus unlock does nothing.
  if (lockFlag_ > 0 && --lockFlag_ == 0 && drawnWhileLocked_) {
    drawnWhileLocked_ = false;
    drawView();
  }
}

void TGroup::redraw() {
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i].view->drawView();
}

void TGroup::draw() { redraw(); }

void TGroup::resetCursor() {
  if (current) {
    current->resetCursor();
  } else {
    TView::resetCursor();
  }
}

// --- Events ----------------------------------------------------------------------------------

void TGroup::handleChild(TView* view, TEvent& event) {
  // An earlier handler of the same event may have removed the view, so membership is checked
  // before it is dereferenced.
  if (view == nullptr || indexOf(view) == views_.size()) return;
  // Disabled views still get broadcasts.
  if ((view->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
  if (view->eventMask & event.what) view->handleEvent(event);
}

void TGroup::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  // Clearing the event makes its kind evNothing, which no eventMask matches, so the remaining
  // phases run without effect.
  if (event.what & focusedEvents) {
    phase = Phase::preProcess;
    forEach([&](TView& v) {
      if (v.options & ofPreProcess) handleChild(&v, event);
    });
    phase = Phase::focused;
    handleChild(current, event);
    phase = Phase::postProcess;
    forEach([&](TView& v) {
      if (v.options & ofPostProcess) handleChild(&v, event);
    });
    phase = Phase::focused;
  } else if (event.what & positionalEvents) {
    phase = Phase::focused;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
      if (it->view->containsMouse(event)) {
        handleChild(it->view, event);
        // Only the frontmost view under the mouse is asked, even if it is disabled. Stopping here
        // also matters because the handler may have changed views_ and invalidated the iterator.
        break;
      }
    }
  } else if (event.what != evNothing) {
    phase = Phase::focused;
    forEach([&](TView& v) {
      if (event.what != evNothing) handleChild(&v, event);
    });
  }
}

// --- State -----------------------------------------------------------------------------------

void TGroup::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    lock();
    for (auto& slot : views_) slot.view->setState(aState, enable);
    unlock();
  }
  if ((aState & sfFocused) && current) current->setState(sfFocused, enable);
  if (aState & sfExposed) {
    for (auto& slot : views_) {
      // A hidden view cannot be exposed, so it is left out.
      if (slot.view->state & sfVisible) slot.view->setState(sfExposed, enable);
    }
  }
}

bool TGroup::valid(std::uint16_t command) {
  // When focus moves away only the current view is asked, and only if it has ofValidate. For other
  // commands the first refusal decides, and an empty group agrees.
  if (command == cmReleasedFocus) {
    return current == nullptr || !(current->options & ofValidate) || current->valid(command);
  }
  for (auto& slot : views_) {
    if (!slot.view->valid(command)) return false;
  }
  return true;
}

std::uint16_t TGroup::getHelpCtx() {
  std::uint16_t h = current ? current->getHelpCtx() : hcNoContext;
  if (h == hcNoContext) h = TView::getHelpCtx();
  return h;
}

void TGroup::changeBounds(const TRect& bounds) {
  const TPoint d = (bounds.b - bounds.a) - size;
  // A pure move leaves the children alone, as their bounds are relative to the group.
  if (d.x == 0 && d.y == 0) {
    setBounds(bounds);
    drawView();
    return;
  }
  setBounds(bounds);
  lock();
  forEach([&](TView& v) {
    TRect r;
    // d is the change in size: growing from 40x10 to 50x12 gives (10, 2), from which each view
    // works out its new bounds.
    v.calcBounds(r, d);
    v.changeBounds(r);
  });
  // Forces the redraw at the last unlock even if no child drew anything.
  drawnWhileLocked_ = true;
  unlock();
}

// --- Data ------------------------------------------------------------------------------------

std::size_t TGroup::dataSize() {
  std::size_t n = 0;
  for (auto& slot : views_) n += slot.view->dataSize();
  return n;
}

namespace {

void checkRecord(std::size_t have, std::size_t need) {
  if (have < need) {
    throw std::invalid_argument("data record has " + std::to_string(have) + " fields, the controls need " +
                                std::to_string(need));
  }
}

// Each view gets its slice of the record, in insertion order.
template <class Fields, class Transfer>
void transferSlices(TGroup& group, Fields record, Transfer transfer) {
  // Checked before the first transfer, so a short record changes nothing. Surplus fields are
  // ignored.
  checkRecord(record.size(), group.dataSize());
  std::size_t at = 0;
  for (std::size_t i = 0; i < group.count(); ++i) {
    TView& view = *group.at(i);
    // Views needing 1, 0 and 2 fields get field 0, an empty slice, and fields 1 and 2.
    const std::size_t n = view.dataSize();
    transfer(view, record.subspan(at, n));
    at += n;
  }
}

}  // namespace

void TGroup::getData(TDataFields record) {
  transferSlices(*this, record, [](TView& view, TDataFields slice) { view.getData(slice); });
}

void TGroup::setData(TConstDataFields record) {
  transferSlices(*this, record, [](TView& view, TConstDataFields slice) { view.setData(slice); });
}
