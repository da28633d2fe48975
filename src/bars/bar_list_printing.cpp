/*
 * Prints the indexed bars as rows of step marks. PrintBarFile asks first and hands over to
 * PrintBarList, which opens the printer, prints the header and calls PrintBar for one index entry
 * after another until a write fails. PrintBar loads its bar through ReadBar into the global
 * BarDefinition, so the list saves that record beforehand and puts it back at the end.
 */
#include "bars/bar_list_printing.h"

#include <string>

#include "bars/bar_file.h"
#include "common/bar_definition.h"
#include "common/user_messages.h"
#include "dos/dos_printer.h"
#include "tv/commands.h"
#include "tv/msgbox.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndent = "        ";
constexpr std::string_view kPrinterError = "Fehler beim Drucken: Drucker LPT1 nicht bereit !";

bool PrintLine(dos::DosPrinter& printer, std::string_view line) {
  return printer.write(std::string(line) + std::string(kLineEnd));
}

// 8 blanks, then per step the mark and a blank where `marked` holds, two blanks elsewhere.
template <class Marked>
std::string StepLine(char mark, Marked marked) {
  std::string line(kIndent);
  // LastStep is an index: 15 means 16 steps and a line of 8 + 2 * 16 = 40 characters.
  for (int step = 0; step <= BarDefinition.LastStep && step < kMaxSteps; ++step) {
    line += marked(static_cast<std::size_t>(step)) ? mark : ' ';
    line += ' ';
  }
  return line;
}

bool PrintHeader(dos::DosPrinter& printer) {
  return PrintLine(printer, "               Taktdatei " + BarFileName) &&
         PrintLine(printer, std::string(kIndent) + std::string(63, '-')) && PrintLine(printer, "");
}

}  // namespace

bool PrintBar(dos::DosPrinter& printer, std::string_view number) {
  if (!PrintLine(printer, std::string(kIndent) + "Takt : " + std::string(number))) return false;
  // ReadBar may change the number it is given, so it gets a copy; the heading above already shows
  // the number asked for.
  std::string bar(number);
  ReadBar(bar);  // a missing bar prints as the default bar, after its message
  const BarRecord& b = BarDefinition;
  // A drum is marked at any probability above 0, so 1 and 99 print alike. The first failed write
  // skips the remaining lines.
  return PrintLine(printer, StepLine('X', [&](std::size_t i) { return b.HiHatMarks[i] == 'X'; })) &&
         PrintLine(printer, StepLine('S', [&](std::size_t i) { return b.SnareProbability[i] > 0; })) &&
         PrintLine(printer, StepLine('B', [&](std::size_t i) { return b.BassProbability[i] > 0; })) &&
         PrintLine(printer, "");
}

void PrintBarFile() {
  if (messageBox("Drucker eingeschalten ?", mfInformation | mfYesButton | mfNoButton) != cmYes) return;
  PrintBarList();
}

void PrintBarList() {
  const BarRecord current = BarDefinition;
  dos::DosPrinter printer;
  bool printed = printer.open() && PrintHeader(printer);
  for (int i = 0; printed && BarIndex != nullptr && i < BarIndex->count(); ++i) {
    printed = PrintBar(printer, *BarIndex->at(i));
  }
  // close() stands first so that it runs after a failed printout too; with the operands swapped,
  // the short circuit would skip it.
  printed = printer.close() && printed;
  // Needed after a failure as well, since some bars may already have been loaded over the current
  // one.
  BarDefinition = current;
  if (!printed) ReportError(MessageKind::Error, kPrinterError);
}
