#include "output/census.h"

#include "base/fixed_text.h"
#include "output/case_reader.h"
#include "ui/message.h"
#include "ui/spinner.h"

namespace kelvanto {
namespace {

// Counts a data line that held fewer or more values than there are variables.
void count_uneven_case(RunTables& tables, const CaseRecord& record) {
  const std::int64_t line_number = tables.header_line_count + tables.case_count;
  if (record.values_found < tables.variable_count) {
    if (tables.short_case_count++ == 0) tables.first_short_line = line_number;
  } else if (record.has_extra_value) {
    if (tables.long_case_count++ == 0) tables.first_long_line = line_number;
  }
}

}  // namespace

void take_census(DataPasses& passes, RunTables& tables) {
  tables.case_count = 0;
  tables.short_case_count = tables.long_case_count = 0;
  tables.first_short_line = tables.first_long_line = 0;
  tables.max_width.assign(tables.variable_count, 0);
  tables.max_decimals.assign(tables.variable_count, 0);
  PerVariable max_int_part;
  max_int_part.assign(tables.variable_count, 0);
  CaseRecord record;
  record.keep_values = false;  // only the maxima count here
  record.keep_tokens = false;
  while (!read_case(passes.document, tables.variable_count, record, tables.max_width, tables.max_decimals,
                    max_int_part)) {
    ++tables.case_count;
    count_uneven_case(tables, record);
    spin_progress(passes.ui);
  }
  // The counts keep their columns while they fit and take more when they need them.
  const std::string message = " there were " + right_justified_min(tables.case_count, 7) + " cases and" +
                              right_justified_min(tables.variable_count, 4) + " variables.`";
  draw_message(passes.ui, 50, 350, 15, message);
  passes.ui.events.census_shown(std::string_view(message).substr(0, message.size() - 1));
}

}  // namespace kelvanto
