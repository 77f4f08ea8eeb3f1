#pragma once

// The conversion's results one value at a time, by the rules of output/conversion_rules.h:
// the reference against which the tests, fuzzers and benchmarks check the passes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/tables.h"
#include "output/case_reader.h"
#include "output/value_scan.h"

namespace kelvanto {

// What one call of scan_value found.
struct ScannedValue {
  double value = 0;      // 0 when no number was converted
  int length = 0;        // characters of the token, sign and point included
  int int_part = 0;      // characters before the point, the sign included
  int decimals = 0;      // characters after the point
  bool missing = false;  // a caret stood in place of a value
  bool absent = false;   // the line ended before any value
  // The token's first column in the line (0 when no token was found); its characters
  // are columns token_column to token_column + length - 1.
  int token_column = 0;
};

// Scans line from column start (counted from 1) for the next value; reached is set to
// the column at which the scan stopped, the start of the next scan (one past the line's
// end when the scan reached it). A start beyond the line's end finds the value absent.
ScannedValue scan_value(std::string_view line, int start, int& reached);

// The masks of text one byte at a time, 64 bytes to an entry, and a clear entry after
// them.
std::vector<ClassMasks> reference_masks(std::string_view text);

// The value a token spells: an optional minus, digits and at most one point, as the
// nearest double. A token without digits ("", ".", "-", "-.") is 0; zero is never
// negative; a token beyond a double's range is infinity (or 0 for the smallest).
double token_value(std::string_view token);

// The value of variable i of a case read with its tokens kept (0 when missing).
double case_value(const CaseRecord& record, int variable);

// Appends one field of width columns to line (or of the text's length, when that is
// more), the value's text right-justified in it.
void append_number_field(std::string& line, int width, std::string_view token, bool is_integer, int decimals);
// Appends a blank field of width columns: a missing value.
void append_blank_field(std::string& line, int width);
// The data line of a case read with its tokens kept, in the fields tables lays out, one
// field at a time: a missing value blank, a dropped variable left out. Without its line
// end.
std::string data_line_by_rules(const RunTables& tables, const CaseRecord& record);

// The values of the line at [begin, end) of classified text as scan_values finds them,
// as FoundValue entries of out (at least max_values of them).
int scan_line_values(const ClassMasks* masks, std::size_t begin, std::size_t end, int max_values,
                     FoundValue* out, bool& extra);

}  // namespace kelvanto
