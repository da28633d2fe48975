#pragma once
// Printing the bar file: its name, a rule, and for every bar of BarIndex its number and three
// lines of step marks (hi-hat "X", snare "S", bass drum "B" where the drum may sound), each
// line ended by CR LF, on the printer "LPT1". The current bar is the same afterwards.

#include <string_view>

namespace dos {
class DosPrinter;
}

// cmPrintBarFile: asks whether the printer is on, then prints. A printer that cannot be
// opened or takes no more ends the printout with an error box.
void PrintBarFile();
// The printout without the question; a failure gives the error box.
void PrintBarList();
// One bar of the file, read with ReadBar; false when the printer took not all of it.
bool PrintBar(dos::DosPrinter& printer, std::string_view number);
