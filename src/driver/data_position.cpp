#include "driver/data_position.h"

#include "base/run_errors.h"
#include "document/value_labels.h"

namespace kelvanto {

void check_data_header(Session& session, RunTables& tables) {
  // Only the line's start matters; a long first data line is not held.
  std::string text;
  if (!read_line_start(*session.document, text, 10)) return;
  if (is_begin_data(text)) {
    ++tables.header_line_count;
  } else {
    session.document->step_back();
  }
}

void rewind_and_skip(Session& session, const RunTables& tables) {
  session.document->rewind();
  for (std::int64_t i = 0; i < tables.header_line_count; ++i) {
    LinePiece piece;
    if (!session.document->start_line(piece)) throw FatalError(DOCUMENT_CHANGED);
    skip_rest_of_line(*session.document, piece);
  }
}

}  // namespace kelvanto
