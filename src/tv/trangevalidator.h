#pragma once
// TRangeValidator: a whole number between two bounds. Keys are filtered to the digits, "+"
// and, only when the lower bound is negative, "-". The finished text must convert by the
// standard integer conversion and lie within the bounds; otherwise the error box says
// "Wert liegt nicht zwischen  <min> und <max>".

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/tfiltervalidator.h"

class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(std::int32_t min, std::int32_t max);

  void error() override;
  bool isValid(std::string_view text) override;

  // The message of error(), as CP437 text.
  std::string errorText() const;

  std::int32_t min() const { return min_; }
  std::int32_t max() const { return max_; }

 private:
  std::int32_t min_;
  std::int32_t max_;
};
