#include "output/data_writer.h"

#include <string>

#include "output/data_shape.h"
#include "output/parallel_passes.h"
#include "ui/spinner.h"

namespace kelvanto {

void write_data(DataPasses& passes, RunTables& tables) {
  // The maxima were measured on these same lines; a value that no longer fits them
  // means the document was altered between the passes, and the pass ends with the
  // fatal error.
  PassSettings settings = pass_settings(passes.jobs);
  settings.block_size = passes.block_size;
  const auto spin = [&](std::int64_t lines) { spin_progress_lines(passes.ui, lines); };
  // Every data line has the same length, so each thread writes its own ranges' lines
  // where they belong, when the output takes lines so placed.
  if (ranges_usable(passes.document, tables, settings, tables.data_ranges) &&
      passes.output.begin_placed_lines()) {
    data_pass_in_ranges(
        passes.document, tables, settings, tables.data_ranges, spin,
        [&](std::uint64_t offset, std::string_view lines) { passes.output.place_lines(offset, lines); });
    const std::uint64_t line_size = data_shape(tables).line_length + 2;
    passes.output.end_placed_lines(static_cast<std::uint64_t>(tables.case_count) * line_size);
    return;
  }
  data_pass(passes.document, tables, settings, spin,
            [&](std::span<const std::string_view> groups) { passes.output.write_line_groups(groups); });
}

}  // namespace kelvanto
