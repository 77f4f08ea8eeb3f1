#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/line_input.h"
#include "platform/screen_events.h"

namespace kelvanto {

// The longest console answer kept.
inline constexpr std::size_t MAX_ANSWER_LENGTH = 4096;

// Shows a run on a terminal or in a pipe. The text screen's console output is written
// as it stands; the graphics screen, which a terminal cannot show, becomes a
// transcript: one line for every message drawn in a colour other than 0, and the
// console's hints. Answers read from a pipe are echoed so that the transcript reads
// like a session. A transcript that cannot be written is a fatal error (flush); after
// the first failure nothing more is written to it.
struct TerminalView final : ScreenEvents {
  std::FILE* out;
  bool colour;      // out is a terminal: ANSI colours and the spinner turning in place
  bool echo_input;  // input is not a terminal
  int mode = 3;
  bool at_line_start = true;
  bool in_progress = false;

  TerminalView(std::FILE* output, bool output_is_terminal, bool input_is_terminal)
      : out(output), colour(output_is_terminal), echo_input(!input_is_terminal) {}

  void video_mode_set(int new_mode) override;
  void message_drawn(int x, int y, int colour_index, std::string_view text) override;
  void console_shown(std::string_view text) override;
  void console_line_break() override;
  void console_line_read(std::string_view line) override;
  void progress_writes_begin() override;
  void progress_writes_end(char shape) override;
  void progress_steps(std::int64_t /*count*/) override {}  // a step shows nothing here
  // Writes out what is buffered; throws FatalError, once, when the transcript could
  // not be written.
  void flush() override;
  // Why the transcript could not be written; empty while it could.
  const std::string& failure() const { return failure_; }

 private:
  void start_line();
  void put(std::string_view text);
  void write_raw(std::string_view text);
  void note_failure();

  std::string failure_;
  bool failure_reported_ = false;
};

// Console reads from a stream of lines (LF or CR LF). The transcript is written out
// before each read, so that the prompt shows.
struct TerminalInput final : LineInput {
  std::FILE* in;
  TerminalView& view;
  TerminalInput(std::FILE* input, TerminalView& shown_on) : in(input), view(shown_on) {}
  std::optional<TypedLine> read_line(ConsoleEcho& echo) override;
};

}  // namespace kelvanto
