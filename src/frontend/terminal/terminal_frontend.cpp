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

// The SGR parameters of each palette colour. Only the eight normal colours of the
// 16-colour set and bold are used, and none of those that vanish on one kind of
// background: white, grey and yellow become the terminal's own foreground (white,
// which marks the screen's headings, in bold), and the bright colours their normal
// ones, which read on dark and light backgrounds alike. Empty: no escape at all.
constexpr std::string_view sgr_of_colour[16] = {"", "34", "32", "36", "31", "35", "", "",
                                                "", "34", "32", "36", "31", "35", "", "1"};
constexpr int NAME_COLOUR = 15;
constexpr int NUMBER_COLOUR = 13;
constexpr std::string_view panel_heading = " Names listed in the panel:";

std::string_view trimmed_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool colours_wanted(bool no_color_option) {
  const char* no_color = std::getenv("NO_COLOR");
  return !no_color_option && (no_color == nullptr || *no_color == '\0');
}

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

void TerminalView::put_coloured(int colour_index, std::string_view text) {
  const std::string_view sgr = sgr_of_colour[colour_index & 15];
  if (!colour || sgr.empty()) {
    put(text);
    return;
  }
  put("\x1b[" + std::string(sgr) + "m" + std::string(text) + "\x1b[0m");
}

void TerminalView::flush() {
  end_panel_block();
  if (failure_.empty() && std::fflush(out) != 0) note_failure();
  if (failure_.empty() || failure_reported_) return;
  failure_reported_ = true;
  throw FatalError(failure_);
}

void TerminalView::start_line() {
  end_panel_block();
  if (!at_line_start) put("\n");
}

void TerminalView::video_mode_set(int new_mode) {
  mode = new_mode;
  start_line();
}

void TerminalView::message_drawn(int, int, int colour_index, std::string_view text) {
  if (colour_index == 0) return;                        // an erasure
  if (in_panel_drawing_ || in_answer_drawing_) return;  // shown their own way
  const std::string shown = visible_text(trimmed_right(text));
  if (trimmed(shown).empty()) return;
  start_line();
  put_coloured(colour_index, shown);
  put("\n");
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
  end_panel_block();
  put(visible_text(text));
}

void TerminalView::console_line_break() {
  if (mode == TEXT_MODE) {
    end_panel_block();
    put("\n");
  }
}

void TerminalView::console_line_read(std::string_view line) {
  end_panel_block();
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
  if (!turning) return;  // nothing turns in a pipe
  const char turn[2] = {shape, '\b'};
  write_raw(std::string_view(turn, 2));  // the cursor stays where it was
  if (failure_.empty() && std::fflush(out) != 0) note_failure();
}

void TerminalView::panel_drawing_begin() { in_panel_drawing_ = true; }

// "  12  income": the number right-justified in four columns, then the name.
void TerminalView::put_panel_entry(const PanelEntry& entry) {
  if (!at_line_start) put("\n");
  std::string number = std::to_string(entry.number);
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  put_coloured(NUMBER_COLOUR, number);
  put("  ");
  put_coloured(NAME_COLOUR, entry.name);
  put("\n");
  if (entry.number > panel_printed_up_to_) panel_printed_up_to_ = entry.number;
}

void TerminalView::panel_entry_shown(int number, std::string_view name, int oldest_listed) {
  in_panel_drawing_ = false;
  panel_.push_back({number, visible_text(trimmed_right(name))});
  if (oldest_listed <= 1) {
    // Nothing wrapped yet: the panel only grows, one line per entry.
    put_panel_entry(panel_.back());
    return;
  }
  // Wrapped: the entries the panel lists are printed as one block once the line of
  // names is done. An entry that came and went within that line is printed now, so
  // that every name appears with its number.
  while (!panel_.empty() && panel_.front().number < oldest_listed) {
    if (panel_.front().number > panel_printed_up_to_) put_panel_entry(panel_.front());
    panel_.pop_front();
  }
  panel_block_due_ = true;
}

void TerminalView::end_panel_block() {
  if (!panel_block_due_) return;
  panel_block_due_ = false;
  if (!at_line_start) put("\n");
  put(std::string(panel_heading) + "\n");
  for (const PanelEntry& entry : panel_) put_panel_entry(entry);
}

void TerminalView::answer_drawing_begin() { in_answer_drawing_ = true; }

void TerminalView::answer_drawing_end() { in_answer_drawing_ = false; }

void TerminalView::answer_passed_over(std::string_view why) {
  write_note(" (answer passed over: " + std::string(why) + ")");
}

void TerminalView::write_note(std::string_view text) {
  start_line();
  put(visible_text(text) + "\n");
}

}  // namespace kelvanto
