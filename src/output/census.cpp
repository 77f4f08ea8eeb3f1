#include "output/census.h"

#include "common/fixed_text.h"
#include "driver/spinner.h"
#include "output/case_reader.h"
#include "screen/message.h"

namespace kelvanto {

void take_census(Session& session, RunTables& tables) {
  tables.case_count = 0;
  tables.max_width.fill(0);
  tables.max_decimals.fill(0);
  PerVariable max_int_part;
  max_int_part.fill(0);
  CaseRecord record;
  record.keep_values = false;  // only the maxima count here
  while (!read_case(*session.document, tables.variable_count, record, tables.max_width, tables.max_decimals,
                    max_int_part)) {
    ++tables.case_count;
    spin_progress(session);
  }
  const std::string message = " there were " + right_justified(tables.case_count, 7) + " cases and" +
                              right_justified(tables.variable_count, 4) + " variables.`";
  draw_message(session, 50, 350, 15, message);
}

}  // namespace kelvanto
