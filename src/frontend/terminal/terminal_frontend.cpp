#include "frontend/terminal/terminal_frontend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_errors.h"
#include "frontend/terminal/visible_text.h"
#include "platform/video_device.h"

namespace kelvanto {
namespace {

// Nearest ANSI colour of each palette index.
constexpr int ansi_colour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<TypedLine> TerminalInput::read_line(ConsoleEcho&) {
  view.flush();
  std::string line;
  int ch;
  bool any = false;
  while ((ch = std::getc(in)) != EOF) {
    any = true;
    if (ch == '\n') break;
    // No answer needs more than a path's length; the rest of a longer line is skipped
    // rather than held.
    if (line.size() < MAX_ANSWER_LENGTH) line += static_cast<char>(ch);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return TypedLine{std::move(line), false};
}

void TerminalView::note_failure() {
  if (failure_.empty())
    failure_ = std::string("cannot write the transcript to standard output: ") + std::strerror(errno);
}

void TerminalView::write_raw(std::string_view text) {
  if (!failure_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) note_failure();
}

void TerminalView::put(std::string_view text) {
  write_raw(text);
  if (!text.empty()) at_line_start = text.back() == '\n';
}

void TerminalView::flush() {
  if (failure_.empty() && std::fflush(out) != 0) note_failure();
  if (failure_.empty() || failure_reported_) return;
  failure_reported_ = true;
  throw FatalError(failure_);
}

void TerminalView::start_line() {
  if (!at_line_start) put("\n");
}

void TerminalView::video_mode_set(int new_mode) {
  mode = new_mode;
  start_line();
}

void TerminalView::message_drawn(int, int, int colour_index, std::string_view text) {
  if (colour_index == 0) return;  // an erasure
  const std::string shown = visible_text(text.substr(0, text.find_last_not_of(' ') + 1));
  if (trimmed(shown).empty()) return;
  start_line();
  if (colour) {
    put("\x1b[" + std::to_string(ansi_colour[colour_index & 15]) + "m" + shown + "\x1b[0m\n");
  } else {
    put(shown + "\n");
  }
}

void TerminalView::console_shown(std::string_view text) {
  if (in_progress) return;
  if (mode != TEXT_MODE) {
    // Blanks written in graphics mode only wipe an echo; hints are shown as lines.
    const std::string_view hint = trimmed(text);
    if (hint.empty()) return;
    start_line();
    put(visible_text(hint) + "\n");
    return;
  }
  put(visible_text(text));
}

void TerminalView::console_line_break() {
  if (mode == TEXT_MODE) put("\n");
}

void TerminalView::console_line_read(std::string_view line) {
  if (!echo_input) {
    at_line_start = true;  // the terminal echoed the typing and the Enter
    return;
  }
  if (mode == TEXT_MODE) {
    put(visible_text(line) + "\n");
  } else if (!trimmed(line).empty()) {
    start_line();
    put(visible_text(line) + "\n");
  }
}

void TerminalView::progress_writes_begin() { in_progress = true; }

void TerminalView::progress_writes_end(char shape) {
  in_progress = false;
  if (!colour) return;  // nothing turns in a pipe
  const char turn[2] = {shape, '\b'};
  write_raw(std::string_view(turn, 2));  // the cursor stays where it was
  if (failure_.empty() && std::fflush(out) != 0) note_failure();
}

}  // namespace kelvanto
