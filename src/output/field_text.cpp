#include "output/field_text.h"

#include <algorithm>

namespace kelvanto {
namespace {

// A token's parts: sign, integer digits without leading zeros, digits after the point.
struct TokenDigits {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

TokenDigits split_token(std::string_view token) {
  TokenDigits digits;
  if (!token.empty() && token.front() == '-') {
    digits.negative = true;
    token.remove_prefix(1);
  }
  const std::size_t point = token.find('.');
  std::string_view whole = token.substr(0, point);
  if (point != std::string_view::npos) digits.fraction = token.substr(point + 1);
  const std::size_t first_significant = std::min(whole.find_first_not_of('0'), whole.size());
  digits.whole = whole.substr(first_significant);
  return digits;
}

void pad_to(std::string& line, int width, std::size_t text_length) {
  if (static_cast<std::size_t>(width) > text_length)
    line.append(static_cast<std::size_t>(width) - text_length, ' ');
}

}  // namespace

void append_number_field(std::string& line, int width, std::string_view token, bool is_integer,
                         int decimals) {
  const TokenDigits digits = split_token(token);
  if (is_integer) {
    // Truncation toward zero: the integer digits alone.
    const bool negative = digits.negative && !digits.whole.empty();
    pad_to(line, width, (negative ? 1 : 0) + std::max<std::size_t>(digits.whole.size(), 1));
    if (negative) line += '-';
    if (digits.whole.empty())
      line += '0';
    else
      line += digits.whole;
    return;
  }
  const std::size_t places = static_cast<std::size_t>(std::max(decimals, 0));
  const std::string_view fraction = digits.fraction.substr(0, places);
  const bool nonzero = !digits.whole.empty() || fraction.find_first_not_of('0') != std::string_view::npos;
  const bool negative = digits.negative && nonzero;
  pad_to(line, width, (negative ? 1 : 0) + digits.whole.size() + 1 + places);
  if (negative) line += '-';
  line += digits.whole;
  line += '.';
  line += fraction;
  line.append(places - fraction.size(), '0');
}

void append_blank_field(std::string& line, int width) {
  line.append(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

}  // namespace kelvanto
