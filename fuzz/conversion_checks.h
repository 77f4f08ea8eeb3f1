// Checks shared by the fuzzers that convert documents: what a data line holds, found
// by scanning the whole line with scan_value, and the data lines written, which must
// have the layout's length and hold in every field the value of the data line they
// came from.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/tables.h"
#include "output/case_reader.h"
#include "reference_document.h"
#include "testing/value_reference.h"

namespace kelvanto::fuzzing {

// The lines of an output file, each without its CR LF; a line without one breaks the
// check.
inline std::vector<std::string> output_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) fail("an output line without CR LF");
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// One variable's value in a data line.
struct ExpectedValue {
  bool missing = true;     // a caret, or the line ended before it
  std::string_view token;  // in the line scanned
  double value = 0;
  int width = 0, int_part = 0, decimals = 0;  // the token's shape figures
};

// What a data line holds for variable_count variables; its tokens stand in the line.
struct ExpectedCase {
  std::vector<ExpectedValue> values;  // index 0 is variable 1
  int values_found = 0;               // values and carets before the line ended
  bool has_extra_value = false;       // a value or caret follows the last variable's
};

inline ExpectedCase expected_case(std::string_view line, int variable_count) {
  ExpectedCase expected;
  expected.values.resize(static_cast<std::size_t>(variable_count));
  int column = 1;
  for (ExpectedValue& value : expected.values) {
    const ScannedValue scanned = scan_value(line, column, column);
    if (scanned.absent) return expected;
    ++expected.values_found;
    if (scanned.missing) continue;
    value.missing = false;
    if (scanned.length > 0)
      value.token = line.substr(static_cast<std::size_t>(scanned.token_column - 1),
                                static_cast<std::size_t>(scanned.length));
    value.value = scanned.value;
    value.width = scanned.length;
    value.int_part = scanned.int_part;
    value.decimals = scanned.decimals;
  }
  expected.has_extra_value = !scan_value(line, column, column).absent;
  return expected;
}

// What the data lines from line first (zero-based) on hold.
inline std::vector<ExpectedCase> expected_cases(const std::vector<ReferenceLine>& lines, std::size_t first,
                                                int variable_count) {
  std::vector<ExpectedCase> cases;
  for (std::size_t k = first; k < lines.size(); ++k)
    cases.push_back(expected_case(lines[k].text, variable_count));
  return cases;
}

// The running maxima of every variable over the cases seen, as the census keeps them.
struct ExpectedMaxima {
  std::vector<int> width, decimals, int_part;
  explicit ExpectedMaxima(int variable_count)
      : width(static_cast<std::size_t>(variable_count)),
        decimals(static_cast<std::size_t>(variable_count)),
        int_part(static_cast<std::size_t>(variable_count)) {}
  void measure(const ExpectedCase& expected) {
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
      const ExpectedValue& value = expected.values[i];
      if (value.missing) continue;
      width[i] = std::max(width[i], value.width);
      decimals[i] = std::max(decimals[i], value.decimals);
      int_part[i] = std::max(int_part[i], value.int_part);
      // Room for the longest integer part, the point and the most decimals together.
      if (decimals[i] > 0) width[i] = std::max(width[i], int_part[i] + decimals[i] + 1);
    }
  }
};

// The number a field holds, read back with the C library: blank when missing.
inline bool field_is_blank(const std::string& field) {
  return field.find_first_not_of(' ') == std::string::npos;
}

inline double field_value(const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  const std::string text = field.substr(first);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const bool allowed = (ch >= '0' && ch <= '9') || ch == '.' || (ch == '-' && i == 0);
    if (!allowed) fail("a field holds something that is not a number");
  }
  if (text == "-" || text == "." || text == "-.") fail("a field holds a number without digits");
  return std::strtod(text.c_str(), nullptr);
}

// Checks the written data lines against what the document's data lines hold, after
// settle_field_kinds: one line per case, every line has the layout's length, missing
// values (a caret, or a value the line does not reach) are blank fields, other fields
// read back as the value exactly (the writer copies the token's digits, and its
// decimals never exceed the field's, so the text spells the same decimal number as the
// token) in the text that the rules give it (field_text), and every field is one column wider than the widest
// value its variable has in the data lines (2 columns without data).
inline void check_data_lines(const std::vector<ExpectedCase>& cases, const RunTables& tables,
                             const std::vector<std::string>& data_lines) {
  if (cases.size() != data_lines.size()) fail("not one data line per case");
  int last_column = 0;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) last_column = tables.end_col[i];
  ExpectedMaxima maxima(tables.variable_count);
  for (std::size_t k = 0; k < data_lines.size(); ++k) {
    const std::string& line = data_lines[k];
    const ExpectedCase& expected = cases[k];
    maxima.measure(expected);
    if (static_cast<int>(line.size()) != last_column) fail("a data line is not as long as the layout");
    for (int i = 1; i <= tables.variable_count; ++i) {
      if (tables.is_dropped[i]) continue;
      const ExpectedValue& value = expected.values[static_cast<std::size_t>(i - 1)];
      const int field_width = tables.end_col[i] - tables.start_col[i] + 1;
      if (field_width != tables.field_width[i]) fail("a field's columns and its width disagree");
      const std::string field = line.substr(static_cast<std::size_t>(tables.start_col[i] - 1),
                                            static_cast<std::size_t>(field_width));
      if (field.front() != ' ') fail("a field without its spare column");
      if (value.missing) {
        if (!field_is_blank(field)) fail("a missing value was written");
        continue;
      }
      if (field_is_blank(field)) fail("a value was written as a blank field");
      std::string rules_field;
      append_number_field(rules_field, field_width, value.token, tables.is_integer[i],
                          tables.max_decimals[i]);
      if (field != rules_field) fail("a field's text is not the one the rules give its value");
      if (field_value(field) != value.value) fail("a field reads back as another value");
      const std::size_t point = field.find('.');
      if (tables.is_integer[i] != (point == std::string::npos)) fail("a field of the wrong kind");
      if (point != std::string::npos && static_cast<int>(field.size() - point - 1) != tables.max_decimals[i])
        fail("a fixed-point field without its decimals");
    }
  }
  for (int i = 1; i <= tables.variable_count; ++i) {
    const std::size_t v = static_cast<std::size_t>(i - 1);
    if (tables.is_dropped[i]) {
      if (maxima.width[v] != 0) fail("a variable with data was dropped");
      continue;
    }
    if (tables.field_width[i] != (maxima.width[v] == 0 ? 2 : maxima.width[v] + 1) ||
        tables.max_decimals[i] != maxima.decimals[v])
      fail("a field is not one column wider than the widest value of its variable");
  }
}

}  // namespace kelvanto::fuzzing
