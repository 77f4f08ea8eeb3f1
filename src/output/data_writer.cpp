#include "output/data_writer.h"

#include <string>

#include "driver/file_dialog.h"
#include "output/parallel_passes.h"
#include "ui/spinner.h"

namespace kelvanto {

void write_data(Session& session, RunTables& tables) {
  // The maxima were measured on these same lines; a value that no longer fits them
  // means the document was altered between the passes, and the pass ends with the
  // fatal error.
  data_pass(
      *session.document, tables, pass_settings(session.jobs),
      [&](std::int64_t lines) { spin_progress_lines(session, lines); },
      [&](std::string_view lines) {
        // The output is open once the dictionary is written; the first line opens it
        // otherwise.
        if (session.output_pending()) {
          const std::size_t first = lines.find("\r\n");
          write_output_line(session, lines.substr(0, first));
          lines.remove_prefix(first + 2);
        }
        if (!lines.empty()) session.output->write_lines(lines);
      });
}

}  // namespace kelvanto
