/*
 * Chooses the conversion by the last extension alone; the match is case-sensitive, so ".TXT" is
 * refused.
 */
#include "content_source.h"

#include <filesystem>

#include "bar_table.h"
#include "content_error.h"
#include "dos_text.h"

namespace contentgen {

std::string ShippedName(std::string_view sourcePath) { return std::filesystem::path(sourcePath).stem().string(); }

std::string ConvertSource(std::string_view sourcePath, std::string_view text) {
  const std::string kind = std::filesystem::path(sourcePath).extension().string();
  if (kind == ".txt") return DosTextFromUtf8(text);
  if (kind == ".bars") return FormatBarFile(ParseBarTable(text));
  throw ContentError(0, "unknown kind of source \"" + kind + "\" (.txt or .bars)");
}

}  // namespace contentgen
