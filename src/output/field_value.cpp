#include "output/field_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kelvanto {

FieldValue field_value(std::string_view field) {
  FieldValue result;
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos) {
    result.missing = true;
    return result;
  }
  const std::string_view text = field.substr(at);
  // The digits as one whole number and the count of those after the point. While the
  // number has at most 15 digits it and the power of ten are exact doubles, so their
  // quotient is the nearest double to the number, as a full conversion gives it.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t digits = 0;
  int count = 0, decimals = 0, first_nonzero = -1, last_nonzero = -1;
  bool point = false;
  for (std::size_t k = text.starts_with('-') ? 1 : 0; k < text.size(); ++k) {
    const char ch = text[k];
    if (ch == '.') {
      point = true;
      continue;
    }
    if (ch != '0') {
      if (first_nonzero < 0) first_nonzero = count;
      last_nonzero = count;
    }
    if (count < 19) digits = digits * 10 + static_cast<std::uint64_t>(ch - '0');
    ++count;
    if (point) ++decimals;
  }
  result.significant_digits = first_nonzero < 0 ? 0 : last_nonzero - first_nonzero + 1;
  if (count <= 15 && decimals < static_cast<int>(std::size(powers))) {
    result.value = static_cast<double>(digits) / powers[decimals];
    if (text.starts_with('-')) result.value = -result.value;
  } else {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result.value);
    if (error == std::errc::result_out_of_range) {
      // Beyond any double, or so small that no double but 0 is near it: no number
      // stands for it.
      const bool huge = first_nonzero >= 0 && first_nonzero < count - decimals;
      result.value = huge ? (text.starts_with('-') ? -HUGE_VAL : HUGE_VAL) : std::nan("");
    }
  }
  return result;
}

}  // namespace kelvanto
