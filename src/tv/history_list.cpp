/*
 * Keeps the remembered input texts in memory, one queue per list number, shared by the whole
 * program for as long as it runs.
 */
#include "tv/history_list.h"

#include <algorithm>
#include <array>
#include <deque>

namespace {

// Built on the first call; 256 entries cover every value of the 8-bit id, so indexing needs no
// check.
std::array<std::deque<std::string>, 256>& lists() {
  static std::array<std::deque<std::string>, 256> all;
  return all;
}

}  // namespace

void historyAdd(std::uint8_t id, std::string_view text) {
  if (text.empty()) return;
  auto& list = lists()[id];
  // Removing the old copy first makes a repeated text the newest.
  list.erase(std::remove(list.begin(), list.end(), text), list.end());
  list.emplace_back(text);
  while (static_cast<int>(list.size()) > kHistoryListLength) list.pop_front();
}

int historyCount(std::uint8_t id) { return static_cast<int>(lists()[id].size()); }

std::string historyStr(std::uint8_t id, int index) {
  const auto& list = lists()[id];
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  return list[static_cast<std::size_t>(index)];
}

void clearHistory() {
  for (auto& list : lists()) list.clear();
}
