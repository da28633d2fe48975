/*
 * Passes empty or all-space text; other text, even a tab, gets the range check.
 */
#include "tv/toptional_range_validator.h"

bool TOptionalRangeValidator::isValid(std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  return TRangeValidator::isValid(text);
}
