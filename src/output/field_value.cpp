#include "output/field_value.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kelvanto {
namespace {

// Digits from the first to the last that is not 0.
int significant_digits(std::string_view digits_and_point) {
  int count = 0, first = -1, last = -1;
  for (char ch : digits_and_point) {
    if (ch == '.') continue;
    if (ch != '0') {
      if (first < 0) first = count;
      last = count;
    }
    ++count;
  }
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

FieldValue field_value(std::string_view field) {
  FieldValue result;
  const char* at = field.data();
  const char* const end = at + field.size();
  while (at < end && *at == ' ') ++at;
  if (at == end) {
    result.missing = true;
    return result;
  }
  const char* const text = at;
  const bool negative = *at == '-';
  if (negative) ++at;
  // The digits as one whole number and the count of those after the point. While the
  // number has at most 15 digits it and the power of ten are exact doubles, so their
  // quotient is the nearest double to the number, as a full conversion gives it.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t digits = 0;
  int count = 0;
  const char* point = nullptr;
  for (; at < end; ++at) {
    const unsigned digit = static_cast<unsigned>(*at - '0');
    if (digit < 10) {
      digits = digits * 10 + digit;
      ++count;
    } else {
      point = at;
    }
  }
  const int decimals = point == nullptr ? 0 : static_cast<int>(end - point - 1);
  if (count <= 15) {
    result.value = static_cast<double>(digits);
    if (decimals > 0) result.value /= powers[decimals];
    if (negative) result.value = -result.value;
    return result;
  }
  const std::string_view number(negative ? text + 1 : text, static_cast<std::size_t>(end - text) - negative);
  result.beyond_exact_digits = significant_digits(number) > 15;
  // strtod, as the case reader converts its long tokens (its numbers are the same as
  // a full conversion's); the field's text is only digits, a sign and a point.
  errno = 0;
  result.value = std::strtod(std::string(text, end).c_str(), nullptr);
  if (errno == ERANGE && std::fabs(result.value) != HUGE_VAL) {
    // So small that no double but 0 or one of a few digits is near it: no number stands
    // for it. A number beyond every double is infinite.
    result.value = std::nan("");
  }
  return result;
}

}  // namespace kelvanto
