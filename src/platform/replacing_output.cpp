/*
 * Forwards writes to the buffer and puts the file in place at most once, however often close() is
 * called.
 */
#include "platform/replacing_output.h"

#include "base/run_errors.h"

namespace kelvanto {

// sink_ is declared before buffered_, so it binds before the move empties the pointer.
ReplacingOutput::ReplacingOutput(std::unique_ptr<TemporarySink> sink, std::size_t buffer_size)
    : sink_(*sink), buffered_(std::move(sink), buffer_size) {}

void ReplacingOutput::write_line(std::string_view line) { buffered_.write_line(line); }

void ReplacingOutput::write_lines(std::string_view lines) { buffered_.write_lines(lines); }

void ReplacingOutput::write_line_groups(std::span<const std::string_view> groups) {
  buffered_.write_line_groups(groups);
}

void ReplacingOutput::write_bytes(std::string_view bytes) { buffered_.write_bytes(bytes); }

void ReplacingOutput::close() {
  if (attempted_) {
    // A failed attempt left bytes out: the temporary file is no complete output.
    if (!placed_) throw FatalError("the output file was not completed");
    return;
  }
  // Set before the steps that may throw, so that after a failure another close() throws above
  // instead of placing an incomplete file.
  attempted_ = true;
  buffered_.close();
  sink_.put_in_place();
  placed_ = true;
}

}  // namespace kelvanto
