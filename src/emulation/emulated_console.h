#pragma once

#include "emulation/screen_state.h"
#include "platform/console.h"
#include "platform/line_input.h"
#include "platform/screen_events.h"

namespace kelvanto {

// The console on the emulated screen. Two flags model the carriage-control convention:
// line open (the next write shows its first character) and break pending (the line
// break that ended the last line comes before the next output or input).
struct EmulatedConsole final : Console, ConsoleEcho {
  ScreenState& screen;
  LineInput& input;
  ScreenEvents& events;

  EmulatedConsole(ScreenState& state, LineInput& line_input, ScreenEvents& screen_events)
      : screen(state), input(line_input), events(screen_events) {}

  void write(std::string_view text, bool ends_line) override;
  std::optional<std::string> read_line() override;

  void echo_char(char ch) override;
  void echo_backspace() override;

 private:
  void emit_pending_break();
  void new_line();
  void show_char(char ch);
  void paint_cell(int column, int row, char ch);
  void scroll_up();
};

}  // namespace kelvanto
