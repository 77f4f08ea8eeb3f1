#pragma once

#include <string>

#include "base/tables.h"

namespace kelvanto {

// Gives every variable that is not dropped its columns, contiguously from column 1
// and in list order: one column more than its widest value, 2 for a variable without
// data.
void lay_out_fields(RunTables& tables);

// Gives each kept variable its field width (from the measured max_width) and kind, and
// builds the format text that describes the fields, e.g. "(i3,i2,f8.2)".
void settle_field_kinds(RunTables& tables);

// A kept variable's field as the format text shows it, once the kinds are settled: its
// columns and the digits after the point that every value in it has (0 for a
// whole-number field, whose values have no point).
struct FieldFormat {
  int start_col = 0;
  int end_col = 0;
  int decimals = 0;
  int width() const { return end_col - start_col + 1; }
};
FieldFormat field_format(const RunTables& tables, int variable);

}  // namespace kelvanto
