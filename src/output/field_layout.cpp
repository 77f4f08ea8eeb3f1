/*
 * Turns the measured widths and decimals into output columns, field kinds and the format text. The
 * drop marks must be set before lay_out_fields, and settle_field_kinds must come after it, since
 * the format text takes its widths from the columns.
 */
#include "output/field_layout.h"

#include <algorithm>
#include <climits>

#include "base/run_errors.h"

namespace kelvanto {

void lay_out_fields(RunTables& tables) {
  tables.start_col.assign(tables.variable_count, 0);
  tables.end_col.assign(tables.variable_count, 0);
  int last = 0;
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    // Widths of 2, 1 and 7 give columns 1-3, 4-5 and 6-13. A dropped variable keeps 0 for both
    // ends and does not move last, so the next kept field closes the gap.
    tables.start_col[i] = last + 1;
    tables.end_col[i] = last + 1 + tables.max_width[i];
    if (tables.max_width[i] == 0) ++tables.end_col[i];
    last = tables.end_col[i];
    // Columns are counted in int; values of a line beyond that cannot be laid out.
    if (last > INT_MAX / 2) throw FatalError("the output lines would be too long (over 1 GiB)");
  }
}

void settle_field_kinds(RunTables& tables) {
  std::string& text = tables.format_text;
  text = "(";
  tables.is_integer.assign(tables.variable_count, false);
  tables.field_width.assign(tables.variable_count, 0);
  bool any = false;
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    // Has to agree with the columns: a width of 0 gives 2 here as it does in lay_out_fields.
    tables.field_width[i] = std::max(tables.max_width[i], 1) + 1;
    // Set before field_format is called, which reads it to choose the decimals.
    tables.is_integer[i] = tables.max_decimals[i] <= 0;
    const FieldFormat format = field_format(tables, i);
    if (tables.is_integer[i]) {
      text += "i" + std::to_string(format.width());
    } else {
      text += "f" + std::to_string(format.width()) + "." + std::to_string(format.decimals);
    }
    text += ",";
    any = true;
  }
  // The comma after the last field becomes the closing bracket; without any kept field there is no
  // comma, and the text is "()".
  if (any)
    text.back() = ')';
  else
    text += ')';
}

FieldFormat field_format(const RunTables& tables, int variable) {
  return {tables.start_col[variable], tables.end_col[variable],
          tables.is_integer[variable] ? 0 : tables.max_decimals[variable]};
}

}  // namespace kelvanto
