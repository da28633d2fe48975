#include "app/host_command_line.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "app/host_environment.h"

namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kNameColumn = 2;
constexpr std::size_t kChoiceColumn = 19;

constexpr std::string_view kIntroduction =
    "Usage: klopf\n"
    "KLOPF, the drum computer, in this terminal. It takes no arguments; what only a\n"
    "Linux host has is chosen by environment variables:\n"
    "\n";

constexpr std::string_view kClosing =
    "\n"
    "An installed klopf works in $XDG_DATA_HOME/klopf (default ~/.local/share/klopf):\n"
    "the shipped files are copied there, and the user's files (bars, songs, settings,\n"
    "samples of one's own, edited texts) are never overwritten.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

// `text` from column `column` of a line that already holds `used` characters (at least one
// blank after them), its words wrapped to the width, further lines indented to the column.
void WriteWrapped(std::ostream& out, std::size_t used, std::size_t column, std::string_view text) {
  std::size_t at = used;
  bool lineStarts = true;  // no word of the text on this line yet
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (!lineStarts && at + 1 + word.size() > kWidth) {
      out << "\n";
      at = 0;
      lineStarts = true;
    }
    const std::size_t blanks = lineStarts ? (at < column ? column - at : 1) : 1;
    out << std::string(blanks, ' ') << word;
    at += blanks + word.size();
    lineStarts = false;
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  out << "\n";
}

void WriteVariable(std::ostream& out, const HostVariable& variable) {
  const std::string head = std::string(kNameColumn, ' ') + std::string(variable.name);
  std::string what(variable.what);
  if (!variable.defaultValue.empty()) what += "; default " + std::string(variable.defaultValue);
  out << head;
  WriteWrapped(out, head.size(), kChoiceColumn, what);
  std::size_t widest = 0;
  for (const HostChoice& choice : variable.choices) widest = std::max(widest, choice.value.size());
  for (const HostChoice& choice : variable.choices) {
    const std::string line = std::string(kChoiceColumn, ' ') + std::string(choice.value);
    out << line;
    WriteWrapped(out, line.size(), kChoiceColumn + widest + 2, choice.description);
  }
}

}  // namespace

int HandleHostCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  if (argc <= 1) return -1;
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    out << kIntroduction;
    for (const HostVariable& variable : HostEnvironment()) WriteVariable(out, variable);
    out << kClosing;
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    out << "klopf " << KLOPF_VERSION << "\n";
    return 0;
  }
  err << "klopf: takes no arguments (unknown: " << argument << "); see klopf --help\n";
  return 2;
}
