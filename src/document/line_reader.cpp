#include "document/line_reader.h"

#include <algorithm>
#include <climits>

#include "base/fixed_text.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"

namespace kelvanto {

void find_last_non_blank(std::string_view text, int& end, bool& ends_with_comma) {
  end = 0;
  ends_with_comma = false;
  // Only the blank counts: a tab or any other character is content.
  const std::size_t last = text.find_last_not_of(' ');
  if (last != std::string_view::npos) {
    end = static_cast<int>(last) + 2;
    ends_with_comma = text[last] == ',';
  }
}

namespace {

// The notice of a line just read and counted: press Enter, then its number and its
// first 100 characters.
void show_line_notice(HeaderReading& reading, const document_line& line, std::int64_t line_counter) {
  static constexpr std::string_view prompt = " Press enter to continue . . . `";
  draw_message(reading.ui, 100, 440, 12, prompt);
  set_cursor(reading.ui, 2, 4);
  wait_for_enter(reading.ui);
  draw_message(reading.ui, 100, 440, 0, prompt);

  std::string number_text = " Line #" + right_justified_min(line_counter, 3) + ":`";
  if (!reading.notice.first_notice)
    draw_message(reading.ui, 50, 75, 0, reading.notice.previous_line_number_text);
  draw_message(reading.ui, 50, 75, 15, number_text);
  reading.notice.previous_line_number_text = std::move(number_text);

  // Columns 1 to end (up to and including the blank after the last non-blank
  // character), at most 100; the terminator stops the drawing there.
  std::string line_text(line.view().substr(0, static_cast<std::size_t>(std::min(line.end, MESSAGE_LENGTH))));
  line_text.resize(static_cast<std::size_t>(std::min(line.end, MESSAGE_LENGTH)), ' ');
  if (line.end < MESSAGE_LENGTH) line_text += TERMINATOR;
  if (!reading.notice.first_notice) draw_message(reading.ui, 50, 90, 0, reading.notice.previous_line_text);
  draw_message(reading.ui, 50, 90, 14, line_text);
  reading.notice.previous_line_text = std::move(line_text);

  reading.notice.first_notice = false;
  set_cursor(reading.ui, 5, 5);
}

}  // namespace

bool read_document_line(HeaderReading& reading, document_line& line, std::int64_t& line_counter) {
  std::string text;
  reading.line_in_hand = line_counter + 1;
  // Blanks after the last other character play no part in a header line.
  if (!read_whole_line(reading.document, text, true)) return false;
  line.text = std::move(text);
  ++line_counter;
  find_last_non_blank(line.view(), line.end, line.ends_with_comma);
  show_line_notice(reading, line, line_counter);
  return true;
}

bool read_document_line_start(HeaderReading& reading, document_line& line, std::int64_t& line_counter) {
  std::string text;
  reading.line_in_hand = line_counter + 1;
  std::uint64_t end = 0;
  bool ends_with_comma = false;
  if (!read_line_head(reading.document, text, LINE_START, end, ends_with_comma)) return false;
  line.text = std::move(text);
  line.end = static_cast<int>(std::min<std::uint64_t>(end, INT_MAX));
  line.ends_with_comma = ends_with_comma;
  ++line_counter;
  show_line_notice(reading, line, line_counter);
  return true;
}

}  // namespace kelvanto
