#pragma once
// Bar tables: the readable source of a bar file. A table holds bars one after another:
//
//   # a comment runs to the end of its line
//   bar 104 16
//   count  1  e  +  a  2  e  +  a  3  e  +  a  4  e  +  a
//   snare  .  .  .  . 99  .  .  .  .  .  .  . 99  .  .  .
//   bass  99  .  .  .  .  .  . 20 99  . 40  .  .  .  .  .
//   hihat  X  .  X  .  X  .  X  .  X  .  X  .  X  .  X  .
//
// "bar" gives the bar number (one to three characters, the first a digit, so that the bar
// shows in the program's bar list) and the step count; then one cell per step in each row:
// snare and bass drum probabilities 0..99 ("." for 0), hi-hat "X" or "." for none. The count
// row is optional and only helps the reader; its cells are not shipped.

#include <string>
#include <string_view>
#include <vector>

namespace contentgen {

// Complete data of a step fits a bar file line of 255 characters up to this step count.
constexpr int kMaxTableSteps = 123;

struct TableBar {
  std::string number;
  std::vector<int> snare;
  std::vector<int> bass;
  std::string hiHat;  // 'X' or ' ' per step
};

// The bars of a table, in its order. Throws ContentError on a malformed table, a row of the
// wrong length, a value out of range or a bar number used twice.
std::vector<TableBar> ParseBarTable(std::string_view text);

// The bar file of the bars: three lines per bar, CR LF, as the program reads and writes them.
std::string FormatBarFile(const std::vector<TableBar>& bars);

}  // namespace contentgen
