#include "output/case_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kelvanto {
namespace {

enum CharClass : unsigned char { OTHER = 0, DIGIT, POINT, MINUS, BLANK, CARET };

// The class of every byte, from value_chars, so that the scan looks each character up
// once instead of searching the string.
constexpr std::array<CharClass, 256> make_class_table() {
  std::array<CharClass, 256> table{};
  for (std::size_t position = 1; position <= value_chars.size(); ++position) {
    const auto ch = static_cast<unsigned char>(value_chars[position - 1]);
    if (position <= 10)
      table[ch] = DIGIT;
    else if (position == 11)
      table[ch] = POINT;
    else if (position == 12)
      table[ch] = MINUS;
    else if (position == 13)
      table[ch] = BLANK;
    else
      table[ch] = CARET;
  }
  return table;
}
constexpr std::array<CharClass, 256> char_class = make_class_table();

// The value a token spells: an optional minus, digits and at most one point. A token
// without digits ("-", "-.") is 0; zero is never negative.
double token_value(const char* text, int length) {
  double value = 0;
  const bool has_digit = std::any_of(text, text + length, [](char ch) { return ch >= '0' && ch <= '9'; });
  if (has_digit) std::from_chars(text, text + length, value, std::chars_format::fixed);
  if (value == 0) value = 0;
  return value;
}

// The number of digits from column on (up to the line's end). Runs of digits are
// measured eight characters at a time where the line has them: a token's length then
// costs no branch per character.
[[gnu::always_inline]] inline int leading_digits(const char* line, int column) {
  int count = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    while (column + count + 7 <= LINE_LENGTH) {
      std::uint64_t word;
      std::memcpy(&word, line + column + count - 1, sizeof word);
      // A byte is a digit when it is at least '0' and not above '9'; bytes with the
      // high bit set are not.
      const std::uint64_t low7 = word & ~high;
      const std::uint64_t digit = (low7 + 0x50 * ones) & ~(low7 + 0x46 * ones) & ~word & high;
      const std::uint64_t other = ~digit & high;
      if (other != 0) return count + std::countr_zero(other) / 8;
      count += 8;
    }
  }
  while (column + count <= LINE_LENGTH && char_class[static_cast<unsigned char>(line[column + count - 1])] == DIGIT)
    ++count;
  return count;
}

// The end of a token whose rest (from column, just after its first character) ends
// within the next eight characters: the digits and the one point allowed are found in
// one word, so that no character is looked at twice. On success column is the column
// that ended the token and point is set; false leaves both as they were.
[[gnu::always_inline]] inline bool short_token_end(const char* line, int first, int& column, int& point) {
  if constexpr (std::endian::native == std::endian::little) {
    if (column + 7 > LINE_LENGTH) return false;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, line + column - 1, sizeof word);
    const std::uint64_t low7 = word & ~high;
    const std::uint64_t digit = (low7 + 0x50 * ones) & ~(low7 + 0x46 * ones) & ~word & high;
    std::uint64_t other = ~digit & high;
    if (other == 0) return false;
    const std::uint64_t first_other = other & (~other + 1);
    // Below the first non-digit every byte is a digit, so the zero-byte test is exact
    // for that byte: is it the point?
    const std::uint64_t points = word ^ (ones * '.');
    const std::uint64_t point_bytes = (points - ones) & ~points & high;
    if (point == 0 && (point_bytes & first_other) != 0) {
      const int point_column = column + std::countr_zero(first_other) / 8;
      other &= other - 1;  // the token goes on after its point
      if (other == 0) return false;
      point = point_column - first + 1;
    }
    column += std::countr_zero(other) / 8;
    return true;
  }
  return false;
}

// The next token from column start, with its shape figures but without its value;
// point is the position of the point within the token (0 when it has none). The scan
// passes over separators, then takes a first character (digit, point or minus) and the
// digits and the one point that may follow it.
[[gnu::always_inline]] inline ScannedValue scan_token(const char* line, int start, int& reached, int& point) {
  ScannedValue scanned;
  point = 0;
  if (start > LINE_LENGTH) return scanned;
  int column = start;
  CharClass cls = char_class[static_cast<unsigned char>(line[column - 1])];
  while (cls == OTHER || cls == BLANK) {
    if (column == LINE_LENGTH) {
      reached = LINE_LENGTH;
      return scanned;
    }
    cls = char_class[static_cast<unsigned char>(line[column++])];
  }
  if (cls == CARET) {
    scanned.missing = true;
    reached = column + 1;
    return scanned;
  }
  const int first = column;
  if (cls == POINT) point = 1;
  ++column;
  if (!short_token_end(line, first, column, point)) {
    for (;;) {
      column += leading_digits(line, column);
      if (column > LINE_LENGTH) break;
      if (char_class[static_cast<unsigned char>(line[column - 1])] != POINT || point != 0)
        break;  // a minus, a second point, a caret or a separator ends the token
      point = column - first + 1;
      ++column;
    }
  }
  // The column that ended the token, or the last column when the token reaches it.
  reached = column <= LINE_LENGTH ? column : LINE_LENGTH;
  const int length = column - first;
  scanned.length = length;
  scanned.token_column = first;
  if (point == 0) {
    scanned.int_part = length;
  } else if (length > 1) {  // a lone point is 0, with no shape figures
    scanned.int_part = point - 1;
    scanned.decimals = length - point;
  }
  return scanned;
}

}  // namespace

ScannedValue scan_value(const char* line, int start, int& reached) {
  int point = 0;
  ScannedValue scanned = scan_token(line, start, reached, point);
  if (scanned.length > 0 && !(scanned.length == 1 && point != 0))
    scanned.value = token_value(line + scanned.token_column - 1, scanned.length);
  return scanned;
}

bool read_case(DocumentFile& document, int variable_count, CaseRecord& record, PerVariable& max_width,
               PerVariable& max_decimals, PerVariable& max_int_part) {
  if (!document.read_line(record.line)) return true;
  // Each variable's entries are set as its value is scanned; those the line does not
  // reach are cleared after the loop.
  int column = 1;
  int i = 1;
  while (i <= variable_count) {
    int point = 0;
    const ScannedValue scanned = scan_token(record.line, column, column, point);
    record.case_missing[i] = scanned.missing;
    double value = 0;
    if (scanned.missing) {
      record.case_tokens[i] = TokenSpan{};
    } else {
      max_width[i] = std::max(max_width[i], scanned.length);
      max_decimals[i] = std::max(max_decimals[i], scanned.decimals);
      max_int_part[i] = std::max(max_int_part[i], scanned.int_part);
      // Room for the longest integer part, the point and the most decimals together.
      if (max_decimals[i] > 0) max_width[i] = std::max(max_width[i], max_int_part[i] + max_decimals[i] + 1);
      if (record.keep_values && scanned.length > 0 && !(scanned.length == 1 && point != 0))
        value = token_value(record.line + scanned.token_column - 1, scanned.length);
      record.case_tokens[i] = TokenSpan{scanned.token_column, scanned.length};
    }
    record.case_values[i] = value;
    ++i;
    // A scan that stops at the last column ends the case; the remaining variables
    // keep 0 and are not missing.
    if (column == LINE_LENGTH) break;
  }
  for (; i <= variable_count; ++i) {
    record.case_values[i] = 0;
    record.case_missing[i] = false;
    record.case_tokens[i] = TokenSpan{};
  }
  return false;
}

}  // namespace kelvanto
