#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/tables.h"
#include "output/case_reader.h"
#include "output/value_scan.h"

namespace kelvanto {

// What a field is: its kind, its width as the census measured it, its decimals and its
// last column (counted from 1, so that it is also where the field's text ends).
constexpr int FIELD_WHOLE = 0, FIELD_FIXED = 1, FIELD_DROPPED = 2;
struct FieldSpec {
  int kind = FIELD_DROPPED;
  int width = 0;
  int decimals = 0;
  int end_col = 0;
};

// Whether a token of length characters, int_part of them before its point (all of them
// when it has none), fits a field of width columns and decimals places: reading it into
// the field's maxima would change nothing (token_fits). The characters after the integer
// part are none, or the point and the token's decimals: at most one (a point) in a
// whole-number field, whose width bounds the whole token; at most the point and decimals
// places in a fixed-point field, whose integer part leaves room for them.
//   width 3, decimals 0: 25 (2, 2) fits, 7. (2, 1) fits, .5 (2, 0) does not
//   width 6, decimals 2: 123 (3, 3) fits, 1234 (4, 4) does not
[[gnu::always_inline]] inline bool fits_field(int length, int int_part, int width, int decimals) {
  const int after = length - int_part;
  const int int_bound = decimals > 0 ? width - decimals - 1 : width - after;
  return ((int_bound - int_part) | (decimals + 1 - after)) >= 0;
}

// The fixed part of every data line: its length and the fields. Each line starts out
// blank, so that the fields of variables a line does not reach cost nothing.
struct DataShape {
  std::vector<FieldSpec> fields;  // index 0 is variable 1
  int variable_count;
  std::size_t line_length;
};

DataShape data_shape(const RunTables& tables);

}  // namespace kelvanto
