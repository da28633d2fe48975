#pragma once
// The bar file (.TKT): bars one after another, three CP437 text lines each. Line 1 holds the
// bar number in columns 1-4, the last step's index in columns 5-7 and from column 9 two digits
// of snare probability per step; line 2 eight blanks and the bass probabilities; line 3 eight
// blanks and "X " or two blanks per step for the hi-hat. The operations below work on the
// current bar file (BarFileName) and the current bar (BarDefinition).
//
// Every change (a bar stored over, appended or deleted) copies the bar file with the change into
// the temporary file "~taktdat.tmp" beside the real bar file, which then takes the bar file's
// place in one rename (dos/file_replacement.h): at any moment the old or the new file is
// there in full, and nothing is ever written into the bar file itself.
// Lines are read and written in full up to 128 steps (264 characters); files whose lines stop
// at 255 characters read as before. A change keeps every byte it does not change: longer lines
// and whatever follows a Ctrl-Z come through it as they were.

#include <array>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "common/bar_definition.h"

// The longest bar line: 8 columns of head and two per step.
constexpr std::size_t kBarLineLength = 8 + 2 * kMaxSteps;
constexpr std::string_view kBarTempFileName = "~taktdat.tmp";

using BarLines = std::array<std::string, 3>;

// Loads that bar into BarDefinition. An empty number loads the file's first bar and takes its
// number. A bar that cannot be read gives the default bar, a message, and the number "014".
void ReadBar(std::string& number);
// Stores BarDefinition under its BarNumber, replacing a bar of that number or appending it.
void SaveCurrentBar();
// Stores under BarNumber the pattern the bar player rolled last: 99 where the rows hold a hit.
void SaveRolledPattern(const DrumRow& snareRow, const DrumRow& bassRow);
// Asks for confirmation and removes every bar of that number; true when it was deleted.
bool DeleteBar(std::string_view number);
// Builds BarIndex anew from the current bar file.
void BuildBarIndex();
// The number BarIndex lists for a bar stored under `number` ("5" is listed as "5 "); empty for
// a number it never lists, one that does not begin with a digit.
std::string ListedBarNumber(std::string_view number);

// Finds a bar's three lines from the file's first line on; an empty number finds the first bar
// and gives back its number (BarNumber takes it too).
bool FindBar(TextFile& file, std::string& number, BarLines& lines);
// Replaces every bar of that number or appends the bar; `file` is the bar file open for reading.
bool StoreBar(TextFile& file, std::string_view number, const BarLines& lines);
// Reads up to the next header line and gives its number; empty at the end of the file.
std::string ReadNextBarKey(TextFile& file);
