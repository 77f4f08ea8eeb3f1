#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "document/header_reading.h"

namespace kelvanto {

// A header line as the line reader delivers it: the whole line, however long.
struct document_line {
  // Before the first line is read the line is blank, so an empty document shows a
  // blank first word.
  std::string text;
  int end = 0;  // one past the last non-blank column; 0 for a blank line
  bool ends_with_comma = false;
  std::string_view view() const { return text; }
  char at(int column) const { return text[static_cast<std::size_t>(column - 1)]; }  // 1-based
};

// Reads the next header line, counts it and shows the line notice (press Enter, then
// the line's number and its first 100 characters at the top of the screen). Returns
// whether a line was read, as every reader of lines does: false when the document has
// no further line (then nothing is drawn, counted or changed).
bool read_document_line(HeaderReading& reading, document_line& line, std::int64_t& line_counter);

// The characters of a line that read_document_line_start keeps: more than any keyword
// and than the notice shows.
inline constexpr std::size_t LINE_START = 200;

// The same for a line of which only the start matters (a gap line): the text holds its
// first LINE_START characters only, so that a line of any length costs nothing; end and
// ends_with_comma are those of the whole line (end at most INT_MAX).
bool read_document_line_start(HeaderReading& reading, document_line& line, std::int64_t& line_counter);

// end: one past the last non-blank character of text (0 when all blank);
// ends_with_comma: that character is a comma. Only the blank counts as blank.
void find_last_non_blank(std::string_view text, int& end, bool& ends_with_comma);

}  // namespace kelvanto
