#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/line_input.h"
#include "platform/screen_events.h"

namespace kelvanto {

// The longest console answer kept.
inline constexpr std::size_t MAX_ANSWER_LENGTH = 4096;

// Whether the transcript may be coloured: not with --no-color, nor when NO_COLOR is set
// to anything but the empty text (the usual convention for every program).
bool colours_wanted(bool no_color_option);

// Shows a run on a terminal or in a pipe. The text screen's console output is written
// as it stands; the graphics screen, which a terminal cannot show, becomes a
// transcript: one line for every message drawn in a colour other than 0, and the
// console's hints. The name panel is one line per entry ("  12  income"); once it has
// wrapped, the names it lists are printed again as one block after every line of names
// that changed them, so the transcript shows what the screen shows without repeating
// the panel's erasures and greyings. Answers read from a pipe are echoed so that the
// transcript reads like a session; an answer the screen draws again beside its question
// is not printed twice, and one passed over without a word on the screen is named as
// such. A transcript that cannot be written is a fatal error (flush); after the first
// failure nothing more is written to it.
struct TerminalView final : ScreenEvents {
  std::FILE* out;
  bool colour;      // ANSI colours: out is a terminal and colours are wanted
  bool turning;     // out is a terminal: the spinner turns in place
  bool echo_input;  // input is not a terminal
  int mode = 3;
  bool at_line_start = true;
  bool in_progress = false;

  TerminalView(std::FILE* output, bool output_is_terminal, bool input_is_terminal, bool colours = true)
      : out(output),
        colour(output_is_terminal && colours),
        turning(output_is_terminal),
        echo_input(!input_is_terminal) {}

  void video_mode_set(int new_mode) override;
  void message_drawn(int x, int y, int colour_index, std::string_view text) override;
  void console_shown(std::string_view text) override;
  void console_line_break() override;
  void console_line_read(std::string_view line) override;
  void progress_writes_begin() override;
  void progress_writes_end(char shape) override;
  void panel_drawing_begin() override;
  void panel_entry_shown(int number, std::string_view name, int oldest_listed) override;
  void answer_drawing_begin() override;
  void answer_drawing_end() override;
  void answer_passed_over(std::string_view why) override;
  // Writes out what is buffered; throws FatalError, once, when the transcript could
  // not be written.
  void flush() override;
  // A line of the program's own, outside the screen's messages.
  void write_note(std::string_view text);
  // Why the transcript could not be written; empty while it could.
  const std::string& failure() const { return failure_; }

 private:
  struct PanelEntry {
    int number;
    std::string name;
  };
  void start_line();
  void put(std::string_view text);
  void put_coloured(int colour_index, std::string_view text);
  void put_panel_entry(const PanelEntry& entry);
  void end_panel_block();
  void write_raw(std::string_view text);
  void note_failure();

  std::string failure_;
  bool failure_reported_ = false;
  // The entries the panel lists, oldest first (at most a panel's rows).
  std::deque<PanelEntry> panel_;
  int panel_printed_up_to_ = 0;  // every entry up to this number was printed
  bool panel_block_due_ = false;
  bool in_panel_drawing_ = false;
  bool in_answer_drawing_ = false;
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
