#include "output/data_shape.h"

#include <algorithm>
#include <string_view>

#include "output/case_reader.h"
#include "output/field_text.h"

namespace kelvanto {

DataShape data_shape(const RunTables& tables) {
  int line_length = 0;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) line_length = tables.end_col[i];
  std::vector<FieldSpec> fields(static_cast<std::size_t>(tables.variable_count));
  for (int i = 1; i <= tables.variable_count; ++i) {
    FieldSpec& field = fields[static_cast<std::size_t>(i - 1)];
    field.width = tables.max_width[i];
    field.decimals = tables.max_decimals[i];
    // A written field without decimals holds whole numbers, as the layout has it.
    field.kind = tables.is_dropped[i] ? FIELD_DROPPED : field.decimals <= 0 ? FIELD_WHOLE : FIELD_FIXED;
    if (field.kind != FIELD_DROPPED) field.end_col = tables.end_col[i];
  }
  return DataShape{std::move(fields), tables.variable_count, static_cast<std::size_t>(line_length)};
}

void put_fields(const DataShape& shape, char* line, const CaseRecord& record) {
  for (int i = std::min(record.values_found, shape.variable_count); i >= 1; --i) {
    const FieldSpec& field = shape.fields[static_cast<std::size_t>(i - 1)];
    // A dropped variable's value is read and passed over; a missing one stays blank.
    if (field.kind == FIELD_DROPPED || record.case_missing[i]) continue;
    const bool is_integer = field.kind == FIELD_WHOLE;
    char* const field_end = line + field.end_col;
    const TokenSpan& span = record.case_tokens[i];
    const std::string_view token(record.text + std::max(span.column - 1, 0),
                                 static_cast<std::size_t>(span.length));
    const char* const readable_end = token.data() + token.size() + PIECE_SLACK;
    if (!put_number_word(field_end, token, readable_end, is_integer, field.decimals))
      put_number_text(field_end, token, is_integer, field.decimals);
  }
}

}  // namespace kelvanto
