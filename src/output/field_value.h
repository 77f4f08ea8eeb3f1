#pragma once

#include <cstddef>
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

// The rule: a field of blanks is missing; any other field's value is what strtod makes
// of its text, the double nearest to the number. A number too small for any double but
// 0 is no number (NaN), one beyond every double is infinite.
FieldValue field_value(std::string_view field);

// The same value, read fast where the field is as the data writer writes a field of
// decimals digits after the point: blanks, perhaps a minus sign, digits, then, when
// decimals is not 0, the point and exactly decimals digits, with at most 15 digits in
// all. The digits are then one whole number and 10 to the decimals, both exact doubles,
// and the quotient of two exact doubles is the double nearest to the true quotient: the
// number that strtod reads. Any other field is read by field_value.
//
// Reads the FIELD_READ_BEFORE bytes that end where the field ends: the caller keeps them
// readable (they may lie before the field).
inline constexpr std::size_t FIELD_READ_BEFORE = 16;
FieldValue fixed_field_value(std::string_view field, int decimals);

}  // namespace kelvanto
