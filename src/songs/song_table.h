#pragma once
// The song in memory (SongTable): up to 24 rows of a bar number of the current bar file, how
// many times it is played in a row, and the tempo. The song ends before the first row whose
// bar is empty. SongEditFields is the same song as the song editor's texts, exactly as typed;
// it follows SongTable only when FillSongEditFields copies it over.

#include <array>
#include <cstdint>
#include <string>

constexpr std::size_t kSongRows = 24;

struct SongRow {
  std::string Bar;  // at most 3 characters; empty: the song ends before this row
  std::int16_t Repetitions = 0;
  std::int16_t Tempo = 0;
};

struct SongEditRow {
  std::string BarText;          // at most 3 characters
  std::string RepetitionsText;  // at most 1
  std::string TempoText;        // at most 3
};

extern std::array<SongRow, kSongRows> SongTable;
extern std::array<SongEditRow, kSongRows> SongEditFields;

// The number of rows before the first empty one.
std::size_t SongLength();
// Row 1's bar empty: the song is empty.
void MakeSongEmpty();

// A row of the editor counts as empty when its bar text is empty or begins with a blank.
bool IsEmptySongEditRow(const SongEditRow& row);
// Every row three blanks, one blank and three blanks.
void ClearSongEditFields();
// The song's rows as texts, the rows after it cleared.
void FillSongEditFields();
