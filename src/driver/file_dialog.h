#pragma once

#include <string>
#include <string_view>

#include "driver/session.h"

namespace kelvanto {

// The console dialog that names and opens the two files. It asks until a readable
// document is named, then for the output file: a new name is created, an existing file
// is replaced only after "Y" or "y" (any other answer leaves the output to be named when
// its first line is written), and a name that cannot be used is reported with its
// reason and asked again. The output is written to a temporary file that replaces the
// name only when the conversion completes.
void select_files(Session& session);

// Writes one line to the output file, opening it first when the dialog left it
// unopened. The name then comes from the next command-line argument, else from the
// "UNIT 2? " prompt; an existing file of that name gets the overwrite question, and a
// name refused or not confirmed moves on to the next.
void write_output_line(Session& session, std::string_view line);

// The stages' output: every line goes through write_output_line.
struct PendingOutput final : OutputSink {
  Session& session;
  explicit PendingOutput(Session& run_session) : session(run_session) {}
  void write_line(std::string_view line) override { write_output_line(session, line); }
  void write_lines(std::string_view lines) override;
  void write_line_groups(std::span<const std::string_view> groups) override;
  // An output still to be named is opened by its first line, in order.
  bool begin_placed_lines() override {
    return !session.output_pending() && session.output->begin_placed_lines();
  }
  void place_lines(std::uint64_t offset, std::string_view lines) override {
    session.output->place_lines(offset, lines);
  }
  void end_placed_lines(std::uint64_t size) override { session.output->end_placed_lines(size); }
};

// A typed name with its leading and trailing blanks dropped, as it is used to test for
// and open a file.
std::string trimmed_name(std::string_view typed);

}  // namespace kelvanto
