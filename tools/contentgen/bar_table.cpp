/*
 * Turns the readable bar table into bars and bars into the text of a bar file. The parser goes
 * line by line, strips comments, splits into words and feeds each row to the one bar under way;
 * the next bar line or the end of the text completes that bar. The first fault ends the parse with
 * a ContentError carrying its line number. The formatter checks nothing and relies on the equal
 * row lengths that the parser enforces.
 */
#include "bar_table.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "content_error.h"

namespace contentgen {

namespace {

// Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines yield no
// words, and the stream skips a CR before the line end as white space.
std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line.substr(0, line.find('#')))};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

int Probability(const std::string& cell, int lineNumber) {
  if (cell == ".") return 0;
  // The length and digit checks come before stoi, so it can neither throw nor exceed 99: "7" and
  // "07" both give 7, "100" is refused.
  if (cell.empty() || cell.size() > 2 || cell.find_first_not_of("0123456789") != std::string::npos) {
    throw ContentError(lineNumber, "probability \"" + cell + "\" is not 0..99 or \".\"");
  }
  return std::stoi(cell);
}

char HiHatMark(const std::string& cell, int lineNumber) {
  if (cell == "X") return 'X';
  if (cell == ".") return ' ';
  throw ContentError(lineNumber, "hi-hat cell \"" + cell + "\" is not X or \".\"");
}

// A bar while its rows are read: each row once, none missing at its end.
class BarUnderway {
 public:
  BarUnderway(std::string number, int steps, int line) : steps_(steps), line_(line) { bar_.number = std::move(number); }

  void addRow(const std::vector<std::string>& words, int lineNumber) {
    const std::string& kind = words[0];
    // The length is checked before the kind, so it also binds the count row: 16 steps need 17
    // words, the row's name included.
    if (static_cast<int>(words.size()) - 1 != steps_) {
      throw ContentError(lineNumber, kind + " row has " + std::to_string(words.size() - 1) + " cells for " +
                                         std::to_string(steps_) + " steps");
    }
    const std::vector<std::string> cells(words.begin() + 1, words.end());
    if (kind == "count") {
      // Only the presence of the count row is noted, to catch a second one; its cells are dropped.
      once(hasCount_, kind, lineNumber);
    } else if (kind == "snare") {
      once(hasSnare_, kind, lineNumber);
      for (const std::string& cell : cells) bar_.snare.push_back(Probability(cell, lineNumber));
    } else if (kind == "bass") {
      once(hasBass_, kind, lineNumber);
      for (const std::string& cell : cells) bar_.bass.push_back(Probability(cell, lineNumber));
    } else if (kind == "hihat") {
      once(hasHiHat_, kind, lineNumber);
      for (const std::string& cell : cells) bar_.hiHat.push_back(HiHatMark(cell, lineNumber));
    } else {
      throw ContentError(lineNumber, "unknown row \"" + kind + "\" (bar, count, snare, bass, hihat)");
    }
  }

  // Once this passes, snare, bass and hi-hat each hold exactly steps_ entries, since every row was
  // checked for length and admitted once. The error points to the bar line, as a missing row has
  // no line of its own.
  TableBar finish() const {
    if (!hasSnare_ || !hasBass_ || !hasHiHat_) throw ContentError(line_, "bar " + bar_.number + " lacks a snare, bass or hihat row");
    return bar_;
  }

 private:
  static void once(bool& seen, const std::string& kind, int lineNumber) {
    if (seen) throw ContentError(lineNumber, "second " + kind + " row in one bar");
    seen = true;
  }

  TableBar bar_;
  int steps_;
  int line_;
  bool hasCount_ = false, hasSnare_ = false, hasBass_ = false, hasHiHat_ = false;
};

BarUnderway StartBar(const std::vector<std::string>& words, const std::vector<TableBar>& bars, int lineNumber) {
  if (words.size() != 3) throw ContentError(lineNumber, "a bar line reads: bar NUMBER STEPS");
  const std::string& number = words[1];
  if (number.size() > 3 || number[0] < '0' || number[0] > '9') {
    throw ContentError(lineNumber, "bar number \"" + number + "\" is not one to three characters beginning with a digit");
  }
  // `bars` holds only finished bars, so the caller must store the previous one first, or two
  // neighbours with the same number would go unnoticed.
  for (const TableBar& bar : bars) {
    if (bar.number == number) throw ContentError(lineNumber, "bar number " + number + " used twice");
  }
  const std::string& steps = words[2];
  // The order matters: stoi runs only on one to three digits and so cannot throw.
  if (steps.find_first_not_of("0123456789") != std::string::npos || steps.size() > 3 || std::stoi(steps) < 1 ||
      std::stoi(steps) > kMaxTableSteps) {
    throw ContentError(lineNumber, "step count \"" + steps + "\" is not 1.." + std::to_string(kMaxTableSteps));
  }
  return BarUnderway(number, std::stoi(steps), lineNumber);
}

}  // namespace

std::vector<TableBar> ParseBarTable(std::string_view text) {
  std::vector<TableBar> bars;
  std::optional<BarUnderway> underway;
  int lineNumber = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string> words = Words(text.substr(begin, end - begin));
    ++lineNumber;
    // A last line without a newline has its end at text.size(), so this steps past the text and
    // ends the loop.
    begin = end + 1;
    if (words.empty()) continue;
    if (words[0] == "bar") {
      // The previous bar is completed and stored before StartBar compares numbers.
      if (underway) bars.push_back(underway->finish());
      underway = StartBar(words, bars, lineNumber);
    } else if (!underway) {
      throw ContentError(lineNumber, "a row before the first bar line");
    } else {
      underway->addRow(words, lineNumber);
    }
  }
  // No bar line follows the last bar, so it is completed here.
  if (underway) bars.push_back(underway->finish());
  if (bars.empty()) throw ContentError(0, "no bar in the table");
  return bars;
}

std::string FormatBarFile(const std::vector<TableBar>& bars) {
  std::string file;
  for (const TableBar& bar : bars) {
    char header[16];
    // The header takes 8 columns: the number padded to 4, then the last step's index, not the
    // count, in 3, and a blank. Bar 104 with 16 steps gives "104  15 ". A bar needs at least one
    // step here, as the size is unsigned.
    std::snprintf(header, sizeof header, "%-4s%3zu ", bar.number.c_str(), bar.snare.size() - 1);
    std::string lines[3] = {header, std::string(8, ' '), std::string(8, ' ')};
    // The snare's length drives all three lines, so bass and hi-hat must be at least as long. Each
    // step takes two characters in every line, which keeps the columns aligned; 123 steps make 8 +
    // 246 = 254 characters.
    for (std::size_t step = 0; step < bar.snare.size(); ++step) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02d", bar.snare[step]);
      lines[0] += digits;
      std::snprintf(digits, sizeof digits, "%02d", bar.bass[step]);
      lines[1] += digits;
      lines[2] += bar.hiHat[step] == 'X' ? "X " : "  ";
    }
    for (const std::string& line : lines) file += line + "\r\n";
  }
  return file;
}

}  // namespace contentgen
