/*
 * Runs the song dialog as a round trip of texts: SongEditFields is flattened into a record of 72
 * strings, the dialog's input lines show and change them, and the confirmed record is written back
 * and then checked. RunSongEditor repeats this with a newly built dialog until the rows pass or
 * the user cancels. The record carries no field names, so the order in which InsertRow inserts its
 * input lines must match the order used by ToRecord and FromRecord.
 */
#include "songs/song_editor.h"

#include <cstdio>
#include <memory>

#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/toptional_range_validator.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

namespace {

constexpr std::size_t kRowsPerColumn = 12;
constexpr int kFirstRowLine = 3;
constexpr int kBarLength = 3;
constexpr int kRepetitionsLength = 1;
constexpr int kTempoLength = 3;
constexpr int kMinRepetitions = 1;
constexpr int kMaxRepetitions = 8;
constexpr int kMinSongTempo = 20;
constexpr int kMaxSongTempo = 220;

// Where a column of 12 rows has its controls.
struct SongColumn {
  int label, bar, repetitions, tempo, end;
};
constexpr SongColumn kLeftColumn{1, 5, 12, 17, 22};
constexpr SongColumn kRightColumn{26, 30, 37, 42, 47};

// An empty text counts as blank too, since the search finds nothing in it either.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void InsertHeadings(TDialog& dialog, const SongColumn& column) {
  dialog.insert(std::make_unique<TStaticText>(TRect(column.bar, 2, column.bar + 5, 3), "Takt"));
  dialog.insert(std::make_unique<TStaticText>(TRect(column.repetitions, 2, column.repetitions + 3, 3), "Wdh"));
  dialog.insert(std::make_unique<TStaticText>(TRect(column.tempo, 2, column.end, 3), "Tempo"));
}

// Row `number` (1..24) on `line`: its bar field, the number as the bar field's label, its
// repetitions and tempo fields. Gives the bar field.
TInputLine* InsertRow(TDialog& dialog, const SongColumn& column, std::size_t number, int line) {
  // The bar field goes in before its label because the label needs the pointer to it. The dialog
  // owns the field; the pointer is only borrowed.
  TInputLine* bar = dialog.insert(std::make_unique<TInputLine>(TRect(column.bar, line, column.bar + 5, line + 1), kBarLength));
  char label[8];
  std::snprintf(label, sizeof label, "%2zu", number);
  dialog.insert(std::make_unique<TLabel>(TRect(column.label, line, column.bar - 1, line + 1), label, bar));
  dialog.insert(std::make_unique<TInputLine>(
      TRect(column.repetitions, line, column.repetitions + 3, line + 1), kRepetitionsLength,
      std::make_unique<TOptionalRangeValidator>(kMinRepetitions, kMaxRepetitions)));
  dialog.insert(std::make_unique<TInputLine>(TRect(column.tempo, line, column.end, line + 1), kTempoLength,
                                             std::make_unique<TOptionalRangeValidator>(kMinSongTempo, kMaxSongTempo)));
  return bar;
}

// The dialog with the focus where the framework puts it; `firstBar` is row 1's bar field.
std::unique_ptr<TDialog> SongEditorDialog(TInputLine*& firstBar) {
  auto dialog = std::make_unique<TDialog>(TRect(2, 1, 70, 20), "Song editieren");
  InsertHeadings(*dialog, kLeftColumn);
  InsertHeadings(*dialog, kRightColumn);
  for (std::size_t r = 1; r <= kSongRows; ++r) {
    const bool left = r <= kRowsPerColumn;
    const int line = static_cast<int>(left ? r : r - kRowsPerColumn) + kFirstRowLine - 1;
    TInputLine* bar = InsertRow(*dialog, left ? kLeftColumn : kRightColumn, r, line);
    if (r == 1) firstBar = bar;
  }
  dialog->insert(std::make_unique<TButton>(TRect(2, 16, 13, 18), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(15, 16, 26, 18), "Abbruch", cmCancel, bfNormal));
  return dialog;
}

// Only input lines have entries here; headings, labels and buttons carry no data.
TDataRecord ToRecord(const std::array<SongEditRow, kSongRows>& rows) {
  TDataRecord record;
  for (const SongEditRow& row : rows) {
    record.emplace_back(row.BarText);
    record.emplace_back(row.RepetitionsText);
    record.emplace_back(row.TempoText);
  }
  return record;
}

std::array<SongEditRow, kSongRows> FromRecord(const TDataRecord& record) {
  std::array<SongEditRow, kSongRows> rows;
  for (std::size_t r = 0; r < kSongRows; ++r) {
    // Row index 2 takes entries 6, 7 and 8.
    rows[r] = {std::get<std::string>(record[3 * r]), std::get<std::string>(record[3 * r + 1]),
               std::get<std::string>(record[3 * r + 2])};
  }
  return rows;
}

}  // namespace

bool SongRowsValid(const std::array<SongEditRow, kSongRows>& rows) {
  for (const SongEditRow& row : rows) {
    if (IsEmptySongEditRow(row)) continue;
    // Only blanks are caught here, the ranges being left to the fields' validators: a row of
    // "014", "" and "120" fails.
    if (IsBlank(row.RepetitionsText) || IsBlank(row.TempoText)) return false;
  }
  return true;
}

bool RunSongEditor() {
  // Kept outside the loop, so that rejected input fills the next dialog.
  TDataRecord record = ToRecord(SongEditFields);
  for (bool firstShowing = true;; firstShowing = false) {
    TInputLine* firstBar = nullptr;
    std::unique_ptr<TDialog> dialog = SongEditorDialog(firstBar);
    // Has to come before executeDialog, which takes the dialog over.
    if (firstShowing) firstBar->select();
    if (TProgram::application->executeDialog(std::move(dialog), &record) == cmCancel) return false;
    // Stored before the check, so rejected rows stay in SongEditFields even if the next showing is
    // cancelled.
    SongEditFields = FromRecord(record);
    if (SongRowsValid(SongEditFields)) return true;
    messageBox("Eingabefehler. Daten bitte verbessern.", mfInformation | mfOKButton);
  }
}
