#include "output/data_writer.h"

#include <cstring>
#include <string>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/field_text.h"
#include "ui/spinner.h"

namespace kelvanto {

void write_data(DataPasses& passes, RunTables& tables) {
  CaseRecord record;
  record.keep_values = false;  // the fields are written from the tokens
  PerVariable max_int_part;
  max_int_part.fill(0);
  // The maxima were measured on these same lines; reading them again changes none.
  // A change means the document was altered between the passes, and its values would
  // no longer fit the fields the dictionary announced.
  PerVariable widths = tables.max_width;
  PerVariable decimals = tables.max_decimals;
  // The line is as long as the last kept field reaches. It is allocated once, with room
  // before its first column for the eight-byte stores of put_number_word; each case
  // blanks it and puts the fields from the last to the first.
  constexpr std::size_t room = 8;
  int line_length = 0;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) line_length = tables.end_col[i];
  std::string buffer(room + static_cast<std::size_t>(line_length), ' ');
  char* const line = buffer.data() + room;
  for (std::int64_t k = 1; k <= tables.case_count; ++k) {
    spin_progress(passes.ui);
    if (read_case(passes.document, tables.variable_count, record, widths, decimals, max_int_part))
      throw FatalError(DOCUMENT_CHANGED);
    for (int i = 1; i <= tables.variable_count; ++i)
      if (widths[i] != tables.max_width[i] || decimals[i] != tables.max_decimals[i])
        throw FatalError(DOCUMENT_CHANGED);
    std::memset(buffer.data(), ' ', buffer.size());
    for (int i = tables.variable_count; i >= 1; --i) {
      // A dropped variable's value is read and passed over; a missing one stays blank.
      if (tables.is_dropped[i] || record.case_missing[i]) continue;
      // The layout gives every field more columns than its longest text.
      char* const field_end = line + tables.end_col[i];
      const std::string_view token = record.token_text(i);
      // Every token is followed by bytes that may be read.
      const char* const readable_end = token.empty() ? nullptr : token.data() + token.size() + PIECE_SLACK;
      if (!put_number_word(field_end, token, readable_end, tables.is_integer[i], tables.max_decimals[i]))
        put_number_text(field_end, token, tables.is_integer[i], tables.max_decimals[i]);
    }
    passes.output.write_line(std::string_view(line, static_cast<std::size_t>(line_length)));
  }
}

}  // namespace kelvanto
