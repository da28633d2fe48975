#include "songs/song_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "common/user_messages.h"
#include "dos/dos_files.h"
#include "text/cp437.h"
#include "songs/song_table.h"
#include "tv/integer_text.h"

namespace {

constexpr std::size_t kRecordSize = 9;
constexpr std::size_t kBarColumns = 3;
constexpr std::size_t kRepetitionsColumn = 3;
constexpr std::size_t kTempoColumn = 4;
constexpr std::size_t kTempoColumns = 3;
constexpr std::string_view kSongTempFileName = "~songdat.tmp";

// The characters of a field up to its first blank.
std::string_view UpToBlank(std::string_view field) { return field.substr(0, field.find(' ')); }

// A field by the standard integer conversion; 0 when it does not convert.
std::int16_t NumberOf(std::string_view text) {
  std::int16_t value = 0;
  return StrToInt16(text, value) ? value : 0;
}

// As many bytes as the file has, up to `size`.
std::size_t ReadUpTo(dos::DosFile& file, char* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    std::size_t got = 0;
    if (file.read(data + total, size - total, got) != dos::dos_error::kNone || got == 0) break;
    total += got;
  }
  return total;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The end of the song as the editor leaves it: an untouched (cleared) or emptied bar field.
bool EndsSong(std::string_view barText) { return barText.empty() || barText == "   "; }

// The records into SongTable, up to the end of the song.
void ReadSongRecords(std::string_view records) {
  const std::size_t complete = std::min(records.size() / kRecordSize, kSongRows);
  std::size_t row = 0;
  for (; row < complete; ++row) {
    const std::string_view record = records.substr(row * kRecordSize, kRecordSize);
    if (record[0] == ' ') break;
    SongTable[row].Bar = std::string(UpToBlank(record.substr(0, kBarColumns)));
    SongTable[row].Tempo = NumberOf(UpToBlank(record.substr(kTempoColumn, kTempoColumns)));
    SongTable[row].Repetitions = NumberOf(UpToBlank(record.substr(kRepetitionsColumn, 1)));
  }
  if (row < kSongRows) SongTable[row].Bar.clear();
}

// The lines the writer stores for SongEditFields, without their line ends.
std::vector<std::string> SongFileLines() {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < kSongRows && !EndsSong(SongEditFields[r].BarText); ++r) {
    const SongEditRow& row = SongEditFields[r];
    lines.push_back(Padded(row.BarText, kBarColumns) + row.RepetitionsText + Padded(row.TempoText, kTempoColumns));
  }
  return lines;
}

}  // namespace

bool ReadSongFile(std::string_view name) {
  dos::DosFile file;
  if (file.open(dos::CutFileName(name), dos::DosFile::Mode::Read) != dos::dos_error::kNone) return false;
  std::array<char, kRecordSize * kSongRows> records{};
  const std::size_t got = ReadUpTo(file, records.data(), records.size());
  ReadSongRecords(std::string_view(records.data(), got));
  return true;
}

void TakeSongFromEditFields() {
  std::string records;
  for (const std::string& line : SongFileLines()) records += line + "\r\n";
  ReadSongRecords(records);
}

bool LoadSongFile(std::string_view name) {
  if (ReadSongFile(name)) return true;
  ReportError(MessageKind::Error, "Songdatei kann nicht geöffnet werden!"_cp437);
  return false;
}

bool WriteSongFile(std::string_view name) {
  TextFile file;
  bool ok = OpenTextReplacement(file, name, kSongTempFileName);
  for (const std::string& line : SongFileLines()) {
    if (ok) ok = WriteTextLine(file, line);
  }
  if (ok) return CommitTextFile(file);
  CloseTextFile(file);  // the file stays as it was
  return false;
}

bool SaveSongFile(std::string_view name) {
  if (WriteSongFile(name)) return true;
  ReportError(MessageKind::Error, "Fehler beim Schreiben in Songdatei");
  return false;
}
