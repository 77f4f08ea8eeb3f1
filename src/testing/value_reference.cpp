/*
 * Splits into three independent paths that keep no state between calls. Reading goes from
 * next_value to token_value, with the caller passing reached back in as the next start. Writing
 * goes through data_line_by_rules, which appends fields left to right to one growing string. The
 * mask functions build per-byte class bits and copy what scan_values reports into plain entries.
 */
#include "testing/value_reference.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "output/conversion_rules.h"

namespace kelvanto {

ScannedValue scan_value(std::string_view line, int start, int& reached) {
  ScannedValue scanned;
  const std::size_t from = static_cast<std::size_t>(std::max(start, 1) - 1);
  const LineValue value = next_value(line, from);
  // value.end is a 0-based exclusive offset, so a token at offsets 0 to 2 ends at 3 and gives
  // column 4. The maximum keeps a start beyond the line's end from moving backwards.
  reached = std::max(start, static_cast<int>(value.end) + 1);
  if (!value.found) {
    scanned.absent = true;
    return scanned;
  }
  if (value.missing) {
    scanned.missing = true;
    return scanned;
  }
  scanned.length = value.shape.length;
  scanned.int_part = value.shape.int_part;
  scanned.decimals = value.shape.decimals;
  scanned.token_column = static_cast<int>(value.begin) + 1;
  scanned.value = token_value(line.substr(value.begin, value.end - value.begin));
  return scanned;
}

std::vector<ClassMasks> reference_masks(std::string_view text) {
  // Rounds up and adds the clear entry: 0 bytes give 1 entry, 64 give 2, 65 give 3.
  std::vector<ClassMasks> masks((text.size() + 63) / 64 + 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    ClassMasks& word = masks[k / 64];
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    const CharKind kind = char_kind(text[k]);
    if (kind == CharKind::digit) word.digits |= bit;
    if (text[k] == '0') word.zeros |= bit;
    if (kind == CharKind::point) word.points |= bit;
    if (kind == CharKind::minus) word.minus |= bit;
    if (kind == CharKind::caret) word.carets |= bit;
    if (text[k] == '\n') word.line_feeds |= bit;
  }
  return masks;
}

double token_value(std::string_view token) {
  if (std::none_of(token.begin(), token.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return 0;
  // strtod needs a terminated string; on the bare view it could read on into the characters after
  // the token.
  const std::string text(token);
  double value = std::strtod(text.c_str(), nullptr);
  // Negative zero compares equal to 0, so "-0.0" is replaced by positive zero here.
  if (value == 0) value = 0;  // never -0
  return value;
}

double case_value(const CaseRecord& record, int variable) {
  if (record.case_missing[variable]) return 0;
  return token_value(record.token_text(variable));
}

void append_number_field(std::string& line, int width, std::string_view token, bool is_integer,
                         int decimals) {
  const FieldText text = field_text(token, is_integer, decimals);
  const std::size_t length = text.length();
  // Width 5 with a 3-character text gives 2 blanks first; a 7-character text takes 7 columns and
  // shifts the fields after it.
  const std::size_t size = std::max(static_cast<std::size_t>(std::max(width, 0)), length);
  const std::size_t at = line.size();
  line.append(size, ' ');
  text.put(line.data() + at + (size - length));
}

void append_blank_field(std::string& line, int width) {
  line.append(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

std::string data_line_by_rules(const RunTables& tables, const CaseRecord& record) {
  std::string line;
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    // Both columns are inclusive: 3 to 7 is 5 wide.
    const int width = tables.end_col[i] - tables.start_col[i] + 1;
    if (record.case_missing[i])
      append_blank_field(line, width);
    else
      append_number_field(line, width, record.token_text(i), tables.is_integer[i], tables.max_decimals[i]);
  }
  return line;
}

int scan_line_values(const ClassMasks* masks, std::size_t begin, std::size_t end, int max_values,
                     FoundValue* out, bool& extra) {
  return scan_values(
      masks, begin, end, max_values, extra,
      [out](int k, std::size_t first, int length, int int_part, int decimals, bool missing, OwnText) {
        FoundValue& value = out[k];
        value.missing = missing;
        value.begin = first;
        // A missing value keeps only its position; its measures are zeroed whatever the scan
        // passed.
        value.length = missing ? 0 : length;
        value.int_part = missing ? 0 : int_part;
        value.decimals = missing ? 0 : decimals;
      });
}

}  // namespace kelvanto
