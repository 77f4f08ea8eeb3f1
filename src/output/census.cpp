/*
 * Runs the census pass over the document and moves its figures into the run's tables, turning line
 * numbers counted within the data section into those of the document, then draws the totals and
 * reports them as an event.
 */
#include "output/census.h"

#include "base/fixed_text.h"
#include "output/parallel_passes.h"
#include "ui/message.h"
#include "ui/spinner.h"

namespace kelvanto {

void take_census(DataPasses& passes, RunTables& tables) {
  PassSettings settings = pass_settings(passes.jobs);
  // Above 0, this size makes block_capacity pass over the budget's share.
  settings.block_size = passes.block_size;
  CensusFigures figures = census_pass(passes.document, tables.variable_count, settings,
                                      [&](std::int64_t lines) { spin_progress_lines(passes.ui, lines); });
  tables.case_count = figures.case_count;
  tables.data_ranges = std::move(figures.ranges);
  tables.max_width = std::move(figures.max_width);
  tables.max_decimals = std::move(figures.max_decimals);
  // Line numbers count the header lines too.
  tables.short_case_count = figures.short_case_count;
  tables.first_short_line =
      figures.short_case_count > 0 ? tables.header_line_count + figures.first_short_case : 0;
  tables.long_case_count = figures.long_case_count;
  tables.first_long_line =
      figures.long_case_count > 0 ? tables.header_line_count + figures.first_long_case : 0;
  put_losses(figures.losses, tables.data_losses);
  // Shifts the notes in place, so it must run once, after put_losses; notes without a count stay
  // unshifted.
  for (LossNote& note : tables.data_losses)
    if (note.count > 0) note.first_line += tables.header_line_count;
  // The counts keep their columns while they fit and take more when they need them.
  const std::string message = " there were " + right_justified_min(tables.case_count, 7) + " cases and" +
                              right_justified_min(tables.variable_count, 4) + " variables.`";
  draw_message(passes.ui, 50, 350, 15, message);
  // The event gets the text without its closing backquote.
  passes.ui.events.census_shown(std::string_view(message).substr(0, message.size() - 1));
}

}  // namespace kelvanto
