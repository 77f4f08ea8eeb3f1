// Checks shared by the fuzzers that convert documents: the data lines written must
// have the layout's length, and every field must read back as the value the scanner
// found in the data line it came from.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/tables.h"
#include "output/case_reader.h"
#include "testing/memory_files.h"

namespace kelvanto::fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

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

// Reads the document again from its data line first_data_line (one-based) and checks
// every written data line against the values scanned from it: the line's length is
// the layout's, missing values are blank fields, other fields read back as the value
// exactly (the writer copies the token's digits, and its decimals never exceed the
// field's, so the text spells the same decimal number as the token).
inline void check_data_lines(const std::string& document_bytes, int first_data_line, const RunTables& tables,
                             const std::vector<std::string>& data_lines) {
  MemoryFiles files;
  files.files["d"] = document_bytes;
  auto document = files.open_document("d");
  char skipped[LINE_LENGTH];
  for (int i = 1; i < first_data_line; ++i)
    if (!document->read_line(skipped)) fail("the document has fewer lines than its header");
  int last_column = 0;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) last_column = tables.end_col[i];
  PerVariable width = tables.max_width;
  PerVariable decimals = tables.max_decimals;
  PerVariable int_part;
  int_part.fill(0);
  auto record = std::make_unique<CaseRecord>();
  for (const std::string& line : data_lines) {
    if (read_case(*document, tables.variable_count, *record, width, decimals, int_part))
      fail("more data lines written than the document holds");
    if (static_cast<int>(line.size()) != last_column) fail("a data line is not as long as the layout");
    for (int i = 1; i <= tables.variable_count; ++i) {
      if (tables.is_dropped[i]) continue;
      const int field_width = tables.end_col[i] - tables.start_col[i] + 1;
      if (field_width != tables.max_width[i]) fail("a field's columns and its width disagree");
      const std::string field = line.substr(static_cast<std::size_t>(tables.start_col[i] - 1),
                                            static_cast<std::size_t>(field_width));
      if (field.front() != ' ') fail("a field without its spare column");
      if (record->case_missing[i]) {
        if (!field_is_blank(field)) fail("a missing value was written");
        continue;
      }
      if (field_is_blank(field)) fail("a value was written as a blank field");
      if (field_value(field) != record->case_values[i]) fail("a field reads back as another value");
      const std::size_t point = field.find('.');
      if (tables.is_integer[i] != (point == std::string::npos)) fail("a field of the wrong kind");
      if (point != std::string::npos && static_cast<int>(field.size() - point - 1) != tables.max_decimals[i])
        fail("a fixed-point field without its decimals");
    }
  }
  // The writer's pass measures the same lines as the census: no width grows.
  for (int i = 1; i <= tables.variable_count; ++i)
    if (width[i] != tables.max_width[i] || decimals[i] != tables.max_decimals[i])
      fail("the census and the writer disagree on a field");
}

}  // namespace kelvanto::fuzzing
