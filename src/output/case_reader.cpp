#include "output/case_reader.h"

#include <algorithm>
#include <array>
#include <charconv>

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

}  // namespace

ScannedValue scan_value(const char* line, int start, int& reached) {
  ScannedValue scanned;
  int length = 0;
  int point = 0;  // position of the point within the token; 0 while it has none
  int first = 0;
  for (int column = start; column <= LINE_LENGTH; ++column) {
    reached = column;
    const CharClass cls = char_class[static_cast<unsigned char>(line[column - 1])];
    if (cls == OTHER || cls == BLANK) {
      if (length == 0) continue;
      break;
    }
    if (cls == CARET) {
      if (length > 0) break;  // the caret is left for the next value
      scanned.missing = true;
      reached = column + 1;
      return scanned;
    }
    if (cls == MINUS && length > 0) break;  // the sign starts the next token
    if (cls == POINT) {
      if (point != 0) break;  // a second point starts the next token
      point = length + 1;
    }
    if (length == 0) first = column;
    ++length;
  }
  if (length == 0) return scanned;
  scanned.length = length;
  scanned.token_column = first;
  if (length == 1 && point != 0) return scanned;  // a lone point: 0, with no shape figures
  scanned.value = token_value(line + first - 1, length);
  if (point == 0) {
    scanned.int_part = length;
  } else {
    scanned.int_part = point - 1;
    scanned.decimals = length - point;
  }
  return scanned;
}

bool read_case(DocumentFile& document, int variable_count, CaseRecord& record, PerVariable& max_width,
               PerVariable& max_decimals, PerVariable& max_int_part) {
  if (!document.read_line(record.line)) return true;
  for (int i = 1; i <= variable_count; ++i) {
    record.case_values[i] = 0;
    record.case_missing[i] = false;
    record.case_tokens[i] = TokenSpan{};
  }
  int column = 1;
  for (int i = 1; i <= variable_count; ++i) {
    const ScannedValue scanned = scan_value(record.line, column, column);
    if (scanned.missing) {
      record.case_missing[i] = true;
    } else {
      max_width[i] = std::max(max_width[i], scanned.length);
      max_decimals[i] = std::max(max_decimals[i], scanned.decimals);
      max_int_part[i] = std::max(max_int_part[i], scanned.int_part);
      // Room for the longest integer part, the point and the most decimals together.
      if (max_decimals[i] > 0) max_width[i] = std::max(max_width[i], max_int_part[i] + max_decimals[i] + 1);
      record.case_values[i] = scanned.value;
      record.case_tokens[i] = TokenSpan{scanned.token_column, scanned.length};
    }
    // A scan that stops at the last column ends the case; the remaining variables
    // keep 0 and are not missing.
    if (column == LINE_LENGTH) break;
  }
  return false;
}

}  // namespace kelvanto
