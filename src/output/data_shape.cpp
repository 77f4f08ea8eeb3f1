/*
 * Turns the tables' per-variable columns into the field list and line length of a data line;
 * is_dropped, the maxima and the end columns must be settled first.
 */
#include "output/data_shape.h"

#include <algorithm>

namespace kelvanto {

DataShape data_shape(const RunTables& tables) {
  int line_length = 0;
  // The last written field sets the length, which stays 0 when every variable is dropped.
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) line_length = tables.end_col[i];
  std::vector<FieldSpec> fields(static_cast<std::size_t>(tables.variable_count));
  for (int i = 1; i <= tables.variable_count; ++i) {
    // The tables count variables from 1, the vector from 0.
    FieldSpec& field = fields[static_cast<std::size_t>(i - 1)];
    field.width = tables.max_width[i];
    field.decimals = tables.max_decimals[i];
    // A written field without decimals holds whole numbers, as the layout has it.
    field.kind = tables.is_dropped[i] ? FIELD_DROPPED : field.decimals <= 0 ? FIELD_WHOLE : FIELD_FIXED;
    if (field.kind != FIELD_DROPPED) field.end_col = tables.end_col[i];
  }
  return DataShape{std::move(fields), tables.variable_count, static_cast<std::size_t>(line_length)};
}

}  // namespace kelvanto
