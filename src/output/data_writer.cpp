#include "output/data_writer.h"

#include <string>

#include "output/parallel_passes.h"
#include "ui/spinner.h"

namespace kelvanto {

void write_data(DataPasses& passes, RunTables& tables) {
  // The maxima were measured on these same lines; a value that no longer fits them
  // means the document was altered between the passes, and the pass ends with the
  // fatal error.
  PassSettings settings = pass_settings(passes.jobs);
  settings.block_size = passes.block_size;
  data_pass(
      passes.document, tables, settings, [&](std::int64_t lines) { spin_progress_lines(passes.ui, lines); },
      [&](std::span<const std::string_view> groups) { passes.output.write_line_groups(groups); });
}

}  // namespace kelvanto
