#include "document/line_reader.h"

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

bool read_document_line(HeaderReading& reading, document_line& line, std::int64_t& line_counter) {
  std::string text;
  // Blanks after the last other character play no part in a header line.
  if (!read_whole_line(reading.document, text, true)) return false;
  line.text = std::move(text);
  ++line_counter;
  find_last_non_blank(line.view(), line.end, line.ends_with_comma);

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
  std::string line_text = line.text.substr(0, static_cast<std::size_t>(std::min(line.end, MESSAGE_LENGTH)));
  line_text.resize(static_cast<std::size_t>(std::min(line.end, MESSAGE_LENGTH)), ' ');
  if (line.end < MESSAGE_LENGTH) line_text += TERMINATOR;
  if (!reading.notice.first_notice) draw_message(reading.ui, 50, 90, 0, reading.notice.previous_line_text);
  draw_message(reading.ui, 50, 90, 14, line_text);
  reading.notice.previous_line_text = std::move(line_text);

  reading.notice.first_notice = false;
  set_cursor(reading.ui, 5, 5);
  return true;
}

}  // namespace kelvanto
