#pragma once

#include <string_view>

namespace kelvanto {

// The value of one field of a data line of the output, read back: blanks, then the
// number as the data writer wrote it (a minus sign, digits, perhaps a point and more
// digits), or blanks alone for a missing value.
struct FieldValue {
  bool missing = false;
  double value = 0;  // the double nearest to the number
  // More than 15 digits from the first to the last that is not 0, which a double may
  // not hold exactly.
  bool beyond_exact_digits = false;
};

FieldValue field_value(std::string_view field);

}  // namespace kelvanto
