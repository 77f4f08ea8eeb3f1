#include "output/field_layout.h"

namespace kelvanto {

void lay_out_fields(RunTables& tables) {
  int last = 0;
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    tables.start_col[i] = last + 1;
    tables.end_col[i] = last + 1 + tables.max_width[i];
    if (tables.max_width[i] == 0) ++tables.end_col[i];
    last = tables.end_col[i];
  }
}

void settle_field_kinds(RunTables& tables) {
  std::string& text = tables.format_text;
  text = "(";
  bool any = false;
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    if (tables.max_width[i] == 0) tables.max_width[i] = 1;
    const int width = ++tables.max_width[i];
    if (tables.max_decimals[i] <= 0) {
      tables.is_integer[i] = true;
      text += "i" + std::to_string(width);
    } else {
      tables.is_integer[i] = false;
      text += "f" + std::to_string(width) + "." + std::to_string(tables.max_decimals[i]);
    }
    text += ",";
    any = true;
  }
  if (any)
    text.back() = ')';
  else
    text += ')';
}

}  // namespace kelvanto
