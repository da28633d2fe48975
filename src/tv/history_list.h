#pragma once
// The history lists: for every list number, the texts last entered in the input lines that
// carry a THistory of that number (every file dialog uses list 100). The newest text is the
// last; a text entered again moves to the end instead of being listed twice; a list keeps at
// most kHistoryListLength texts, dropping the oldest.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kHistoryListLength = 20;

// Adds a text (CP437) to list `id`; empty texts are not kept.
void historyAdd(std::uint8_t id, std::string_view text);
int historyCount(std::uint8_t id);
// Text `index` of list `id`, oldest first; empty for an index out of range.
std::string historyStr(std::uint8_t id, int index);
// Empties every list.
void clearHistory();
