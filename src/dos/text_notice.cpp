/*
 * Prints a framed notice through WriteLine, one call for each row.
 */
#include "dos/text_notice.h"

#include <string>

#include "dos/dos_console.h"

namespace dos {

void WriteNotice(std::initializer_list<std::string_view> lines) {
  const std::string rule(kNoticeWidth, '=');
  WriteLine(rule);
  for (std::string_view text : lines) {
    std::string line = "= " + std::string(text);
    // Pads or cuts to 64 characters, so the closing "=" is the 65th; text beyond 62 characters is
    // lost.
    line.resize(kNoticeWidth - 1, ' ');
    WriteLine(line + "=");
  }
  WriteLine(rule);
}

}  // namespace dos
