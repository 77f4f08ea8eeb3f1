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
    const int width = tables.max_width[i];  // as the census measured it
    field.decimals = tables.max_decimals[i];
    field.written = !tables.is_dropped[i];
    // The longest integer part that leaves room for the point and the decimals.
    const int most_int_part = field.decimals > 0 ? width - field.decimals - 1 : width;
    field.most_after_int_part = field.decimals + 1;
    field.is_integer = field.decimals <= 0;  // as the layout has it for a written field
    field.int_bound = field.is_integer ? width : most_int_part;
    field.after_mask = field.is_integer ? ~0 : 0;
    field.kind = !field.written ? FIELD_DROPPED : field.is_integer ? FIELD_WHOLE : FIELD_FIXED;
    field.fast_bound = field.is_integer ? std::min(width, 8) : std::min(most_int_part, 7 - field.decimals);
    if (field.written) field.end_col = tables.end_col[i];
  }
  return DataShape{std::move(fields), tables.variable_count, static_cast<std::size_t>(line_length),
                   std::string(static_cast<std::size_t>(line_length), ' ')};
}

void put_fields(const DataShape& shape, char* line, const FoundValue* values, int found, const char* text) {
  for (int k = std::min(found, shape.variable_count) - 1; k >= 0; --k) {
    const FoundValue& value = values[k];
    const FieldSpec& field = shape.fields[static_cast<std::size_t>(k)];
    // A dropped variable's value is read and passed over; a missing one stays blank.
    if (!field.written || value.missing) continue;
    char* const field_end = line + field.end_col;
    const std::string_view token(text + value.begin, static_cast<std::size_t>(value.length));
    const char* const readable_end = token.data() + token.size() + PIECE_SLACK;
    if (!put_number_word(field_end, token, readable_end, field.is_integer, field.decimals))
      put_number_text(field_end, token, field.is_integer, field.decimals);
  }
}

}  // namespace kelvanto
