#include "driver/data_position.h"

#include "common/fixed_text.h"
#include "common/run_errors.h"

namespace kelvanto {

void check_data_header(Session& session, RunTables& tables) {
  char text[LINE_LENGTH];
  if (!session.document->read_line(text)) return;
  if (starts_with_any(std::string_view(text, 10), {"begin data", "Begin Data", "Begin data"})) {
    ++tables.header_line_count;
  } else {
    session.document->step_back();
  }
}

void rewind_and_skip(Session& session, const RunTables& tables) {
  session.document->rewind();
  char text[LINE_LENGTH];
  for (int i = 0; i < tables.header_line_count; ++i)
    if (!session.document->read_line(text)) throw FatalError("the input document changed while it was read");
}

}  // namespace kelvanto
