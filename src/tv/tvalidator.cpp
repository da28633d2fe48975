/*
 * Accept-all defaults for both checks, plus valid(), which calls error() once when isValid()
 * refuses.
 */
#include "tv/tvalidator.h"

bool TValidator::isValidInput(std::string& /*text*/, bool /*suppressFill*/) { return true; }

bool TValidator::isValid(std::string_view /*text*/) { return true; }

bool TValidator::valid(std::string_view text) {
  if (isValid(text)) return true;
  error();
  return false;
}
