#include "driver/data_position.h"

#include "base/run_errors.h"
#include "document/value_labels.h"

namespace kelvanto {

void check_data_header(DocumentFile& document, RunTables& tables) {
  // Only the line's start matters; a long first data line is not held.
  std::string text;
  if (!read_line_start(document, text, 10)) return;
  if (is_begin_data(text)) {
    ++tables.header_line_count;
  } else {
    document.step_back();
  }
}

void rewind_and_skip(DocumentFile& document, const RunTables& tables) {
  document.rewind();
  for (std::int64_t i = 0; i < tables.header_line_count; ++i) {
    LinePiece piece;
    if (!document.start_line(piece)) throw FatalError(DOCUMENT_CHANGED);
    skip_rest_of_line(document, piece);
  }
}

}  // namespace kelvanto
