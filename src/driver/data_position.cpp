#include "driver/data_position.h"

#include "common/run_errors.h"
#include "document/value_labels.h"

namespace kelvanto {

void check_data_header(Session& session, RunTables& tables) {
  char text[LINE_LENGTH];
  if (!session.document->read_line(text)) return;
  if (is_begin_data(std::string_view(text, LINE_LENGTH))) {
    ++tables.header_line_count;
  } else {
    session.document->step_back();
  }
}

void rewind_and_skip(Session& session, const RunTables& tables) {
  session.document->rewind();
  char text[LINE_LENGTH];
  for (int i = 0; i < tables.header_line_count; ++i)
    if (!session.document->read_line(text)) throw FatalError(DOCUMENT_CHANGED);
}

}  // namespace kelvanto
