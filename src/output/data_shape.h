#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/tables.h"
#include "output/value_scan.h"

namespace kelvanto {

// The fixed part of every data line: its length, the fields, and a blank line to start
// each line from, so that the fields of variables a line does not reach cost nothing.
// What the data pass needs of one variable, side by side.
constexpr int FIELD_WHOLE = 0, FIELD_FIXED = 1, FIELD_DROPPED = 2;
struct FieldSpec {
  int end_col = 0;
  int decimals = 0;
  bool is_integer = false;  // no decimals: a whole-number field
  bool written = false;     // not dropped
  // The most characters after an integer part: the point and the decimals.
  int most_after_int_part = 0;
  // What bounds a token's integer part and the characters after it taken together
  // (after_mask is all ones) or its integer part alone (after_mask is zero): the width
  // of a whole-number field, the longest integer part of a fixed-point one.
  int int_bound = 0;
  int after_mask = 0;
  int kind = 0;  // FIELD_WHOLE, FIELD_FIXED or FIELD_DROPPED
  // The same bound where the field's text also fits in eight bytes: the length of a
  // whole-number token, the integer part of a fixed-point one (its text is the integer
  // part, the point and the decimals, less a zero before the point).
  int fast_bound = 0;
};

struct DataShape {
  std::vector<FieldSpec> fields;  // index 0 is variable 1
  int variable_count;
  std::size_t line_length;
  std::string blank;
};

DataShape data_shape(const RunTables& tables);

// Puts the fields of one case into line (line_length bytes, blanks where no field is):
// values[k] is the value of variable k + 1, its token at text + begin (PIECE_SLACK bytes
// after it may be read).
void put_fields(const DataShape& shape, char* line, const FoundValue* values, int found, const char* text);

}  // namespace kelvanto
