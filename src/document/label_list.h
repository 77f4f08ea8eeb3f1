#pragma once

#include <cstdint>

#include "base/tables.h"
#include "document/header_reading.h"
#include "document/line_reader.h"

namespace kelvanto {

// The label line being parsed, with what the parse may read after it. A list that
// reaches the end of a line ending with a comma goes on on the next document line
// (read, counted and shown by the line reader), which then becomes the current line; a
// begin-data line met there is not parsed and ends the whole section.
struct LabelLine {
  HeaderReading& reading;
  RunTables& tables;
  document_line& line;
  bool continued = false;        // at least one continuation line was read
  bool begin_data_read = false;  // the last continuation line was the begin-data line
};

// Parses the label list of variable v from its "{" at position into the label tables.
// On return position is where the scan stopped; stored tells whether at least one
// label text was stored.
void parse_label_list(LabelLine& label_line, int v, int& position, bool& stored);

// Adds the run of digits after position to code (the caller sets it to 0); everything
// before the first digit is passed over, but a minus right before it makes the code
// negative. no_code when no digit was read. too_large
// when the code would not fit in 32 bits: then the notice is drawn.
void read_label_code(LabelLine& label_line, int& position, int& code, bool& no_code, bool& too_large);

// Searches for "=" from this very position on; found leaves position on it. When the
// list holds none, the missing-"=" notice with line_number is drawn.
void find_equals_sign(LabelLine& label_line, int& position, std::int64_t line_number, bool& found);

// True when the first ten characters are a begin-data line as the value-label section
// knows it ("BEGIN DATA" included).
bool is_begin_data_in_section(const document_line& line);

}  // namespace kelvanto
