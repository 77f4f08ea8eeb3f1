/*
 * Lays out text and numbers in blank-padded fields and matches keywords against them. Both sides
 * of a field comparison pass through padded, and right_justified adds an overflow check to
 * right_justified_min.
 */
#include "base/fixed_text.h"

#include <charconv>

namespace kelvanto {

std::string padded(std::string_view text, int width) {
  std::string result(text.substr(0, static_cast<std::size_t>(width)));
  result.resize(static_cast<std::size_t>(width), ' ');
  return result;
}

std::string right_justified_min(std::int64_t value, int columns) {
  // A 64-bit integer needs at most 20 characters, sign included, so to_chars always has room.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  std::string_view number(digits, static_cast<std::size_t>(end - digits));
  std::string result;
  // Compared as signed, so zero or negative columns add no blanks.
  if (static_cast<int>(number.size()) < columns)
    result.assign(static_cast<std::size_t>(columns) - number.size(), ' ');
  result += number;
  return result;
}

std::string right_justified(std::int64_t value, int columns) {
  std::string result = right_justified_min(value, columns);
  if (static_cast<int>(result.size()) > columns) return std::string(static_cast<std::size_t>(columns), '*');
  return result;
}

bool equals_any_padded(std::string_view text, int width, std::initializer_list<std::string_view> keywords) {
  // Both sides are cut to width: at width 3, "variable" matches "var".
  std::string field = padded(text, width);
  for (std::string_view keyword : keywords)
    if (field == padded(keyword, width)) return true;
  return false;
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> keywords) {
  // A text shorter than the keyword fails, while an empty keyword matches any text.
  for (std::string_view keyword : keywords)
    if (text.substr(0, keyword.size()) == keyword) return true;
  return false;
}

std::string shown_text(std::string_view text) {
  if (text.size() <= SHOWN_LENGTH) return std::string(text);
  return std::string(text.substr(0, utf8_cut(text, SHOWN_LENGTH))) + "...";
}

}  // namespace kelvanto
