/*
 * Draws the result of a practice run as a fixed grid of characters: figures at the top, the
 * histogram and the drift side by side below, then the silent bars or the dropped taps, and last
 * the table of earlier runs. PracticeResultLines starts with blank lines of full width, and each
 * Place... helper overwrites its own cells at absolute positions. The hits are split by HitsIn
 * first, so that those from silent bars stay out of the main figures. Texts are in code page 437,
 * one byte for each column, which is why sizes serve as widths. LogEntryOf makes the log's entry
 * from the same hits.
 */
#include "app/practice_result_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/cp437.h"

namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kLowerHalf = '\xDC';
constexpr char kLeftHalf = '\xDD';
constexpr char kRightHalf = '\xDE';
constexpr char kBeatLine = '\xB3';
constexpr char kAxis = '\xC4';
constexpr char kAxisBeat = '\xC1';

constexpr int kRightPanel = 46;      // the drift's column
constexpr int kHistogramColumn = 1;  // the histogram's, its class -50 ms
// An odd number, so that the beat has the middle cell and eight cells lie on each side: 8 * 2.5 ms
// gives the 20 ms written at the ends of the scale.
constexpr int kDriftScaleCells = 17;
constexpr double kDriftCellMs = 2.5;

// Rows of the window.
constexpr int kCountRow = 0;
constexpr int kMeanRow = 1;
constexpr int kSpreadRow = 2;
constexpr int kPicturesTitleRow = 4;
constexpr int kPicturesRow = 5;
constexpr int kAxisRow = kPicturesRow + kHistogramRows;
constexpr int kAxisLabelRow = kAxisRow + 1;
// Two rows, 14 and 15, belong to the silent bars or the dropped taps; the table follows directly
// at 16.
constexpr int kApartRow = 14;
constexpr int kTableRow = 16;
// With its heading and the row for now, the table fills rows 16 to 20.
constexpr std::size_t kEarlierShown = 3;

using Lines = std::vector<std::string>;

// The text from the column on, cut at both edges of the line.
void Place(Lines& lines, int row, int column, std::string_view text) {
  // The row is not checked, unlike the column, so it must be one of the lines. Each line must
  // already be kResultColumns long, since characters are replaced and not added.
  std::string& line = lines[static_cast<std::size_t>(row)];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long at = column + static_cast<long>(i);
    if (at >= kResultColumns) break;
    // A column left of the edge loses the start of the text: "abc" from column -2 leaves "c" in
    // column 0.
    if (at >= 0) line[static_cast<std::size_t>(at)] = text[i];
  }
}

// The text right-aligned so that it ends before column `end`.
void PlaceRight(Lines& lines, int row, int end, std::string_view text) {
  // With `end` 39, "120" takes columns 36 to 38. A longer text grows to the left, over whatever
  // stands there.
  Place(lines, row, end - static_cast<int>(text.size()), text);
}

std::string Format(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A decimal number with one decimal and a comma.
std::string Decimal(double value, bool withSign) {
  std::string text = Format(withSign ? "%+.1f" : "%.1f", value);
  std::replace(text.begin(), text.end(), '.', ',');
  // A small negative value such as -0.04 rounds to "-0,0"; it is shown as "+0,0". The comparison
  // has the comma because the point has been replaced by now.
  if (text == "-0,0") text = "+0,0";
  return text;
}

std::string Percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + " %"; }

std::string DrumCounts(const TimingFigures& figures) {
  return "Bass " + std::to_string(figures.BassHits) + ", Snare " + std::to_string(figures.SnareHits);
}

std::string HitsText(int hits) {
  return std::to_string(hits) + std::string(hits == 1 ? std::string_view(" Schlag") : " Schläge"_cp437);
}

std::string WhereTheMeanLies(double meanMs) {
  // The limit matches the rounding to one decimal: a mean that is shown as 0,0 ms is called
  // neither early nor late.
  if (std::fabs(meanMs) < 0.05) return "genau auf dem Schlag";
  return meanMs < 0 ? "vor dem Schlag" : "hinter dem Schlag";
}

void PlaceFigures(Lines& lines, const std::vector<TimedHit>& played) {
  const TimingFigures figures = FiguresOf(played);
  Place(lines, kCountRow, 1, HitsText(figures.Hits) + (figures.Hits > 0 ? ": " + DrumCounts(figures) : ""));
  // Without hits there is no mean or spread to show, so the line "0 Schläge" stands alone.
  if (figures.Hits == 0) return;
  // The two values end in one column.
  constexpr int kValueEnd = 21;
  Place(lines, kMeanRow, 1, "Mittel");
  PlaceRight(lines, kMeanRow, kValueEnd, OffsetText(figures.MeanMs));
  Place(lines, kMeanRow, kValueEnd + 2, "(" + WhereTheMeanLies(figures.MeanMs) + ")");
  Place(lines, kSpreadRow, 1, "Streuung");
  PlaceRight(lines, kSpreadRow, kValueEnd, Decimal(figures.SpreadMs, false) + " ms");
  // The literal is split after \xF1 because a hex escape takes in all hex digits that follow;
  // "\xF110" would be read as one character.
  Place(lines, kMeanRow, kRightPanel, "innerhalb \xF1" "10 ms: " + Percent(figures.Within10));
  Place(lines, kSpreadRow, kRightPanel, "innerhalb \xF1" "20 ms: " + Percent(figures.Within20));
}

void PlaceHistogram(Lines& lines, const std::vector<TimedHit>& played) {
  Place(lines, kPicturesTitleRow, 1, "Verteilung in 5-ms-Klassen");
  const Lines rows = HistogramRows(HistogramOf(played), kHistogramRows);
  for (int r = 0; r < kHistogramRows; ++r) Place(lines, kPicturesRow + r, kHistogramColumn, rows[static_cast<std::size_t>(r)]);
  // Each class has a column for its bar and an empty one after it, except the last: n classes take
  // 2n - 1 columns.
  const int width = 2 * kClassCount - 1;
  Place(lines, kAxisRow, kHistogramColumn, std::string(static_cast<std::size_t>(width), kAxis));
  Place(lines, kAxisRow, kHistogramColumn + 2 * kOutermostClass, std::string(1, kAxisBeat));
  const auto label = [&](int classIndex, std::string_view text) {
    // The text starts one column before the bar, so that a label of three characters has its
    // middle one under it. The lowest class stands in column 1, and "-50" takes columns 0 to 2.
    // The single "0" needs no such shift and is placed directly.
    Place(lines, kAxisLabelRow, kHistogramColumn + 2 * (classIndex + kOutermostClass) - 1, text);
  };
  label(-kOutermostClass, "-50");
  label(-kOutermostClass / 2, "-25");
  Place(lines, kAxisLabelRow, kHistogramColumn + 2 * kOutermostClass, "0");
  label(kOutermostClass / 2, "+25");
  label(kOutermostClass, "+50 ms");
}

std::string StretchName(const DriftStretch& stretch) {
  char text[16];
  if (stretch.FirstBar == stretch.LastBar) {
    // Both forms are seven characters wide for bar numbers of up to three digits: "  5    " and "
    // 9-12 ".
    std::snprintf(text, sizeof text, "%3d    ", stretch.FirstBar);
  } else {
    std::snprintf(text, sizeof text, "%3d-%-3d", stretch.FirstBar, stretch.LastBar);
  }
  return text;
}

void PlaceDrift(Lines& lines, const std::vector<TimedHit>& played, int bars) {
  // A long run is drawn in stretches of several bars, so that it fits the rows beside the
  // histogram. The title names the stretch's length, and DriftOf must get the same one.
  const int perStretch = BarsPerStretch(bars, kMostDriftStretches);
  Place(lines, kPicturesTitleRow, kRightPanel,
        perStretch == 1 ? std::string("Verlauf: Mittel je Takt") : "Verlauf: Mittel je " + std::to_string(perStretch) + " Takte");
  const std::vector<DriftStretch> stretches = DriftOf(played, bars, perStretch);
  // The names start at column 46, the values end before 60 and the scale covers 61 to 77.
  const int valueEnd = kRightPanel + 14;
  const int scale = valueEnd + 1;
  // The second limit keeps the rows above the axis, whatever the number of stretches.
  for (std::size_t i = 0; i < stretches.size() && i < static_cast<std::size_t>(kHistogramRows); ++i) {
    const DriftStretch& stretch = stretches[i];
    const int row = kPicturesRow + static_cast<int>(i);
    Place(lines, row, kRightPanel, StretchName(stretch));
    // A stretch without hits shows "-" and the bare beat line, which tells it from one with a mean
    // of "+0,0".
    PlaceRight(lines, row, valueEnd, stretch.Hits > 0 ? Decimal(stretch.MeanMs, true) : "-");
    Place(lines, row, scale, stretch.Hits > 0 ? DriftBar(stretch.MeanMs) : DriftBar(0));
  }
  Place(lines, kAxisRow, scale, "-20");
  Place(lines, kAxisRow, scale + kDriftScaleCells / 2, "0");
  PlaceRight(lines, kAxisRow, scale + kDriftScaleCells, "+20");
  // The negative side is the early one, so "eilt" stands under -20 and "schleppt" under +20.
  Place(lines, kAxisLabelRow, scale, "eilt");
  PlaceRight(lines, kAxisLabelRow, scale + kDriftScaleCells, "schleppt");
}

void PlaceSilentBars(Lines& lines, const std::vector<TimedHit>& silent) {
  const TimingFigures figures = FiguresOf(silent);
  // Silent bars without a hit still get a line, so the user sees that they were part of the run.
  if (figures.Hits == 0) {
    Place(lines, kApartRow, 1, "In den stillen Takten: kein Schlag");
    return;
  }
  Place(lines, kApartRow, 1, "In den stillen Takten: " + HitsText(figures.Hits) + " (" + DrumCounts(figures) + ")");
  Place(lines, kApartRow + 1, 3,
        "Mittel " + OffsetText(figures.MeanMs) + ", Streuung " + Decimal(figures.SpreadMs, false) +
            " ms, innerhalb \xF1" "10 ms: " + Percent(figures.Within10));
}

void PlaceDroppedTaps(Lines& lines, const std::vector<std::string>& dropped) {
  if (dropped.empty()) {
    Place(lines, kApartRow, 1, "Beim Ausrichten ist kein Schlag weggefallen.");
    return;
  }
  std::string text = "Beim Ausrichten weggefallen: ";
  int row = kApartRow;
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    const std::string item = dropped[i] + (i + 1 < dropped.size() ? ", " : "");
    // The text starts in column 1, so this limit leaves the line's last column free. An item is
    // not split: one that does not fit moves to the next row whole.
    if (static_cast<int>(text.size() + item.size()) >= kResultColumns - 1) {
      // The second row is the last before the table, so the list breaks off there.
      if (row == kApartRow + 1) {
        text += "...";
        break;
      }
      Place(lines, row++, 1, text);
      text = "  ";
    }
    text += item;
  }
  Place(lines, row, 1, text);
}

// "2027-01-04 12:43" as "04.01.2027 12:43".
std::string GermanDate(const std::string& when) {
  // The length is checked first, as the positions read below need ten characters. A date of
  // another form, from a log edited by hand, is shown as it stands.
  if (when.size() < 10 || when[4] != '-' || when[7] != '-') return when;
  return when.substr(8, 2) + "." + when.substr(5, 2) + "." + when.substr(0, 4) + when.substr(10);
}

void PlaceTableRow(Lines& lines, int row, const std::string& name, const PracticeLogEntry& entry) {
  constexpr std::size_t kTempoWidth = 7;  // "100-220"; a log line edited beyond is cut
  // The name is cut to columns 3 to 29; the tempo, at most seven characters ending before 39,
  // starts at 32 at the earliest, so the two cannot meet.
  Place(lines, row, 3, name.substr(0, 27));
  PlaceRight(lines, row, 39, std::string_view(entry.Tempo).substr(0, kTempoWidth));
  PlaceRight(lines, row, 48, std::to_string(entry.Hits));
  PlaceRight(lines, row, 59, OffsetText(entry.MeanMs));
  PlaceRight(lines, row, 69, Decimal(entry.SpreadMs, false) + " ms");
  PlaceRight(lines, row, 77, std::to_string(entry.Within10Percent) + " %");
}

void PlaceProgress(Lines& lines, const PracticeResult& result) {
  // The literal is split because the "b" is a hex digit too and would be drawn into the escape
  // before it.
  Place(lines, kTableRow, 1, "\x9A" "bungen mit " + result.SubjectTitle);
  PlaceRight(lines, kTableRow, 39, "Tempo");
  PlaceRight(lines, kTableRow, 48, "Schläge"_cp437);
  PlaceRight(lines, kTableRow, 59, "Mittel");
  PlaceRight(lines, kTableRow, 69, "Streuung");
  PlaceRight(lines, kTableRow, 77, "\xF1" "10 ms");
  // Now is read without a check here; PracticeResultLines calls this only when it is set.
  PlaceTableRow(lines, kTableRow + 1, "jetzt", *result.Now);
  int row = kTableRow + 2;
  for (std::size_t i = 0; i < result.Earlier.size() && i < kEarlierShown; ++i, ++row) {
    PlaceTableRow(lines, row, GermanDate(result.Earlier[i].When), result.Earlier[i]);
  }
}

}  // namespace

std::string OffsetText(double ms) { return Decimal(ms, true) + " ms"; }

std::vector<std::string> HistogramRows(const OffsetHistogram& histogram, int rows) {
  // The fullest class sets the scale and reaches the top row; the others are drawn in proportion
  // to it.
  const int most = *std::max_element(histogram.begin(), histogram.end());
  const int halves = 2 * rows;
  std::vector<std::string> lines(static_cast<std::size_t>(rows), std::string(2 * kClassCount - 1, ' '));
  // Without a hit the rows stay blank; going on would divide by zero.
  if (most == 0) return lines;
  for (std::size_t c = 0; c < histogram.size(); ++c) {
    // Half rows, rounded up: a single hit still shows.
    const int height = (histogram[c] * halves + most - 1) / most;
    for (int r = 0; r < rows; ++r) {
      // The half rows below this cell. With 5 rows, a most of 10 and a count of 3, the height is
      // (3 * 10 + 9) / 10 = 3: the lowest row has bottom 0 and gets a full block, the next has
      // bottom 2 and gets a lower half, and the rest stay blank.
      const int bottom = 2 * (rows - 1 - r);
      char& cell = lines[static_cast<std::size_t>(r)][2 * c];
      if (height >= bottom + 2) {
        cell = kFullBlock;
      } else if (height == bottom + 1) {
        cell = kLowerHalf;
      }
    }
  }
  return lines;
}

std::string DriftBar(double meanMs) {
  std::string bar(kDriftScaleCells, ' ');
  const int beat = kDriftScaleCells / 2;
  bar[beat] = kBeatLine;
  const int most = 2 * beat;  // half cells on each side
  // A half cell stands for 1.25 ms. The cap keeps the bar inside the string: a mean of 50 ms is
  // drawn like one of 20.
  const int halves = std::min(static_cast<int>(std::lround(std::fabs(meanMs) / (kDriftCellMs / 2))), most);
  const int side = meanMs < 0 ? -1 : 1;
  for (int h = 0; h < halves; h += 2) {
    // The bar grows outwards from the cell beside the beat line, two halves a step. A mean of 6.3
    // ms gives 5 halves: cells 9 and 10 are full and cell 11 is half.
    const int cell = beat + side * (h / 2 + 1);
    const bool whole = h + 1 < halves;
    // An odd half lies on the side towards the beat, so that the bar has no gap: the left half
    // when late, the right half when early.
    bar[static_cast<std::size_t>(cell)] = whole ? kFullBlock : (side < 0 ? kRightHalf : kLeftHalf);
  }
  return bar;
}

PracticeLogEntry LogEntryOf(const std::vector<TimedHit>& hits, std::string subject) {
  // The figures leave out the silent bars, as the window does, but the tempo range below is taken
  // from all hits.
  const std::vector<TimedHit> played = HitsIn(hits, false);
  const TimingFigures figures = FiguresOf(played);
  PracticeLogEntry entry;
  entry.When = PracticeLogNow();
  entry.Subject = std::move(subject);
  double lowest = 0, highest = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    // The first hit sets both ends; starting from 0 would make 0 the lowest tempo of every run.
    // Without hits both stay 0 and the tempo reads "0".
    lowest = i == 0 ? hits[i].Tempo : std::min(lowest, hits[i].Tempo);
    highest = i == 0 ? hits[i].Tempo : std::max(highest, hits[i].Tempo);
  }
  // One tempo gives "120", a changing one "80-120"; %g writes no needless decimals.
  entry.Tempo = Format("%g", lowest) + (highest != lowest ? "-" + Format("%g", highest) : "");
  entry.Hits = figures.Hits;
  entry.MeanMs = figures.MeanMs;
  entry.SpreadMs = figures.SpreadMs;
  entry.Within10Percent = static_cast<int>(std::lround(figures.Within10 * 100));
  return entry;
}

std::vector<TimedHit> HitsIn(const std::vector<TimedHit>& hits, bool silent) {
  std::vector<TimedHit> chosen;
  // The order of the hits is kept.
  std::copy_if(hits.begin(), hits.end(), std::back_inserter(chosen), [silent](const TimedHit& h) { return h.GapBar == silent; });
  return chosen;
}

std::vector<std::string> PracticeResultLines(const PracticeResult& result) {
  Lines lines(kResultRows, std::string(kResultColumns, ' '));
  const std::vector<TimedHit> played = HitsIn(result.Hits, false);
  PlaceFigures(lines, played);
  PlaceHistogram(lines, played);
  PlaceDrift(lines, played, result.Bars);
  // The dropped taps and the silent bars share the same rows, so only one is drawn, and a
  // recording comes first.
  if (result.Recording) {
    PlaceDroppedTaps(lines, result.DroppedTaps);
  } else if (result.SilentBars) {
    PlaceSilentBars(lines, HitsIn(result.Hits, true));
  }
  if (result.Now) PlaceProgress(lines, result);
  return lines;
}
