#pragma once
// TOptionalRangeValidator: a range validator for number fields that may be left empty; an
// empty or all-blank text passes as well as a number within the bounds. Keys are filtered and
// refusals worded as for any range validator.

#include <cstdint>
#include <string_view>

#include "tv/trangevalidator.h"

class TOptionalRangeValidator : public TRangeValidator {
 public:
  TOptionalRangeValidator(std::int32_t min, std::int32_t max) : TRangeValidator(min, max) {}

  bool isValid(std::string_view text) override;
};
