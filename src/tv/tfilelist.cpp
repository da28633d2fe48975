/*
 * Lists a directory, tells the owner's other views which entry has the focus, and finds entries by
 * typed prefix. readDirectory fills files_ and resets focus and search; after that, focus changes
 * go through focusItem, which broadcasts a pointer into files_. Receivers that need the record
 * beyond the broadcast have to copy it.
 */
#include "tv/tfilelist.h"

#include "tv/msgbox.h"
#include "tv/tgroup.h"

// The (horizontal) bar follows the focus through the columns rather than shifting the texts.
TFileList::TFileList(const TRect& bounds, TScrollBar* scrollBar) : TListViewer(bounds, 2, nullptr, scrollBar) {
  setRange(0);
}

std::string TFileList::getText(int item, int maxLen) {
  if (item < 0 || item >= files_.count()) return {};
  const TSearchRec& rec = *files_.at(item);
  std::string text = rec.directory ? rec.name + "\\" : rec.name;
  if (static_cast<int>(text.size()) > maxLen) text.resize(static_cast<std::size_t>(maxLen));
  return text;
}

void TFileList::focusItem(int item) {
  TListViewer::focusItem(item);
  announceFocused();
}

void TFileList::announceFocused() {
  if (owner != nullptr && focused >= 0 && focused < files_.count()) {
    message(owner, evBroadcast, cmFileFocused, files_.at(focused));
  }
}

void TFileList::setState(std::uint16_t aState, bool enable) {
  TListViewer::setState(aState, enable);
  // Gaining and losing the focus both drop a half-typed search.
  if (aState & sfFocused) searchText_.clear();
  // The name line shows the entry under the focus as soon as the list has it.
  if ((aState & sfFocused) && enable) announceFocused();
}

void TFileList::selectItem(int item) {
  if (owner != nullptr && item >= 0 && item < files_.count()) {
    // The focus broadcast goes first, so the name line can take over the entry before the choice
    // is acted on.
    announceFocused();
    message(owner, evBroadcast, cmFileDoubleClicked, files_.at(item));
  }
}

int TFileList::findPrefix(std::string_view prefix) const {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (int i = 0; i < files_.count(); ++i) {
    const std::string& name = files_.at(i)->name;
    if (name.size() < prefix.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < prefix.size() && same; ++k) same = upper(name[k]) == upper(prefix[k]);
    if (same) return i;
  }
  return -1;
}

void TFileList::handleEvent(TEvent& event) {
  if (event.what == evKeyDown && (state & sfFocused)) {
    const std::uint8_t c = event.keyDown.charCode();
    if (event.keyDown.keyCode == kbBack && !searchText_.empty()) {
      searchText_.pop_back();
      // An empty prefix would match entry 0, so deleting the last character leaves the focus where
      // it is.
      if (const int i = findPrefix(searchText_); i >= 0 && !searchText_.empty()) focusItem(i);
      clearEvent(event);
      return;
    }
    if (c > ' ') {
      // A character that leads to no entry is swallowed but not stored: with AB typed and only ABC
      // listed, X leaves both search and focus as they were. Space is not above ' ', so it ends
      // the search and goes on to TListViewer.
      const int i = findPrefix(searchText_ + static_cast<char>(c));
      if (i >= 0) {
        searchText_ += static_cast<char>(c);
        focusItem(i);
      }
      clearEvent(event);
      return;
    }
    searchText_.clear();
  }
  if (event.what == evMouseDown) searchText_.clear();
  TListViewer::handleEvent(event);
}

void TFileList::readDirectory(std::string_view wildcardPath) {
  const bool complete = files_.readDirectory(wildcardPath, maxFiles);
  searchText_.clear();
  focused = 0;
  topItem = 0;
  setRange(files_.count());
  if (range > 0) {
    // Tell the name line and the info pane, unless the user is typing a name.
    if (state & sfSelected) {
      focusItem(0);
    } else {
      // The base method moves the focus without the broadcast, which would replace the typed name.
      TListViewer::focusItem(0);
    }
  }
  drawView();
  if (!complete) messageBox("Too many files.", mfWarning | mfOKButton);
}
