#pragma once

#include <string_view>

namespace kelvanto {

// The value of one field of a data line of the output, read back: blanks, then the
// number as the data writer wrote it (a minus sign, digits, perhaps a point and more
// digits), or blanks alone for a missing value.
struct FieldValue {
  bool missing = false;
  double value = 0;  // the double nearest to the number
  // Digits from the first to the last that is not 0: a value of more than 15 of them
  // may not be held exactly by a double.
  int significant_digits = 0;
};

FieldValue field_value(std::string_view field);

}  // namespace kelvanto
