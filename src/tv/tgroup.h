#pragma once
// TGroup: a view made of views. It owns its views and keeps them in insertion order, which is
// the tab order and the Z-order (the last inserted lies in front). One of its selectable views
// is current (selected); when the group is focused, so is its current view.
//
// Events: focused events (keys, commands) go in three phases: to the views with ofPreProcess,
// to the current view, to the views with ofPostProcess; mouse events go to the frontmost view
// under the mouse; broadcasts to every view in insertion order, until one clears the event.
// A view sees only the kinds in its eventMask (broadcasts must be asked for).
//
// Focus: inserting a visible selectable view makes it current, so a new dialog's focus is on
// the last control inserted that can take it, unless the code selects another one.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "tv/tview.h"

class TGroup : public TView {
 public:
  enum class Phase { focused, preProcess, postProcess };
  enum class SelectMode { normalSelect, enterSelect, leaveSelect };

  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  // Takes the view, places it in front of all others (last in tab order), centred if it asks
  // for it; shows it and, when it is selectable, selects it. Returns the view.
  template <class T>
  T* insert(std::unique_ptr<T> view) {
    T* raw = view.get();
    insertView(std::move(view), last());
    return raw;
  }
  // As insert, but directly in front of `target` (right after it in tab order); nullptr puts
  // it behind all others (first in tab order).
  template <class T>
  T* insertBefore(std::unique_ptr<T> view, TView* target) {
    T* raw = view.get();
    insertView(std::move(view), target);
    return raw;
  }
  // Takes the view out and hands it back (nullptr when it is not in the group).
  std::unique_ptr<TView> remove(TView* view);
  // Takes the view out and destroys it.
  void destroy(TView* view);

  // Views in insertion order (first() is the first inserted).
  TView* first() const;
  TView* last() const;
  std::size_t count() const { return views_.size(); }
  TView* at(std::size_t index) const { return views_[index].view; }
  std::size_t indexOf(const TView* view) const;  // count() when absent
  void forEach(const std::function<void(TView&)>& action);
  TView* firstThat(const std::function<bool(TView&)>& test);
  TView* firstMatch(std::uint16_t aState, std::uint16_t aOptions);  // frontmost

  TView* current = nullptr;
  Phase phase = Phase::focused;

  void setCurrent(TView* view, SelectMode mode);
  void resetCurrent();  // the frontmost visible selectable view
  // Moves the selection: forwards runs through the Z-order front to back, which is against
  // the tab order, so Tab is selectNext(false) and Shift-Tab selectNext(true).
  void selectNext(bool forwards);
  bool focusNext(bool forwards);

  // Runs `view` modally: inserts it when it is not already in the group (and takes it out
  // again afterwards, leaving it to the caller), makes it current and modal, runs its
  // execute() until endModal and valid() agree, and restores focus and commands. Returns the
  // command that ended it.
  std::uint16_t execView(TView* view);
  std::uint16_t execute() override;  // getEvent/handleEvent until endModal
  void endModal(std::uint16_t command) override;
  std::uint16_t endState = 0;
  virtual void eventError(TEvent& event);  // an event nobody handled in a modal loop

  void lock();
  // The last unlock redraws the group when something was drawn while it was locked.
  void unlock();
  void redraw();  // draws the views back to front

  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;
  bool valid(std::uint16_t command) override;  // every view's
  std::size_t dataSize() override;             // the sum of the views'
  void getData(TDataFields record) override;   // the views' slices in insertion order
  void setData(TConstDataFields record) override;
  std::uint16_t getHelpCtx() override;
  void changeBounds(const TRect& bounds) override;
  void resetCursor() override;

 protected:
  void insertView(std::unique_ptr<TView> view, TView* target);
  void handleChild(TView* view, TEvent& event);

 private:
  friend class TView;
  friend class ViewWriter;
  struct Slot {
    TView* view;
    std::unique_ptr<TView> owned;  // empty for a view that execView borrowed
  };
  void place(Slot slot, TView* target);  // directly in front of target; nullptr: at the back
  Slot take(TView* view);
  void insertSlot(Slot slot, TView* target);
  TView* findNext(bool forwards);
  void focusView(TView* view, bool enable);

  std::vector<Slot> views_;
  int lockFlag_ = 0;
  bool drawnWhileLocked_ = false;
};
