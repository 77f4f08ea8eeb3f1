#include "output/data_writer.h"

#include "common/run_errors.h"
#include "driver/file_dialog.h"
#include "driver/spinner.h"
#include "output/case_reader.h"
#include "output/field_text.h"

namespace kelvanto {

void write_data(Session& session, RunTables& tables) {
  CaseRecord record;
  PerVariable max_int_part;
  max_int_part.fill(0);
  // Reused for every case: after the first lines no case allocates.
  std::string line;
  for (int k = 1; k <= tables.case_count; ++k) {
    spin_progress(session);
    // The maxima were measured on these same lines; reading them again changes none.
    if (read_case(*session.document, tables.variable_count, record, tables.max_width, tables.max_decimals,
                  max_int_part))
      throw FatalError("the input document changed while it was read");
    line.clear();
    for (int i = 1; i <= tables.variable_count; ++i) {
      if (tables.is_dropped[i]) continue;  // its value is read and passed over
      const int width = tables.end_col[i] - tables.start_col[i] + 1;
      if (record.case_missing[i])
        append_blank_field(line, width);
      else
        append_number_field(line, width, record.token_text(i), tables.is_integer[i], tables.max_decimals[i]);
    }
    write_output_line(session, line);
  }
}

}  // namespace kelvanto
