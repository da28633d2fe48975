/*
 * Accepts a text only if it passes the inherited character filter, converts to a 32-bit integer
 * and lies between two inclusive bounds.
 */
#include "tv/trangevalidator.h"

#include "text/cp437.h"
#include "tv/integer_text.h"
#include "tv/msgbox.h"

TRangeValidator::TRangeValidator(std::int32_t min, std::int32_t max)
    : TFilterValidator("0123456789+-"), min_(min), max_(max) {
  // With min 0 no negative number can be valid, so '-' leaves the filter; '+' stays.
  if (min_ >= 0) admit('-', false);
}

void TRangeValidator::error() { messageBox(errorText(), mfError | mfOKButton); }

std::string TRangeValidator::errorText() const {
  return std::string("Wert liegt nicht zwischen  "_cp437) + std::to_string(min_) + " und " +
         std::to_string(max_);
}

bool TRangeValidator::isValid(std::string_view text) {
  if (!TFilterValidator::isValid(text)) return false;
  std::int32_t value = 0;
  // The bounds are compared only after a successful conversion.
  return StrToLong(text, value) && value >= min_ && value <= max_;
}
