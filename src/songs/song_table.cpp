/*
 * Holds the song twice, as numbers to play and as texts to edit, and converts from the first to
 * the second. The first empty bar ends the song, whatever later rows contain.
 */
#include "songs/song_table.h"

std::array<SongRow, kSongRows> SongTable;
std::array<SongEditRow, kSongRows> SongEditFields;

namespace {

SongEditRow ClearedRow() { return {"   ", " ", "   "}; }

}  // namespace

std::size_t SongLength() {
  std::size_t length = 0;
  while (length < kSongRows && !SongTable[length].Bar.empty()) ++length;
  return length;
}

// Rows 2 to 24 keep their old contents, which SongLength no longer reaches.
void MakeSongEmpty() { SongTable[0].Bar.clear(); }

bool IsEmptySongEditRow(const SongEditRow& row) { return row.BarText.empty() || row.BarText[0] == ' '; }

void ClearSongEditFields() { SongEditFields.fill(ClearedRow()); }

void FillSongEditFields() {
  const std::size_t length = SongLength();
  for (std::size_t r = 0; r < kSongRows; ++r) {
    if (r < length) {
      const SongRow& row = SongTable[r];
      SongEditFields[r] = {row.Bar, std::to_string(row.Repetitions), std::to_string(row.Tempo)};
    } else {
      SongEditFields[r] = ClearedRow();
    }
  }
}
