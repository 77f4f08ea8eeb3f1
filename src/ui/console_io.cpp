#include "ui/console_io.h"

#include "base/run_errors.h"

namespace kelvanto {

void write_line(Session& session, std::string_view text) { session.console.write(text, true); }

void write_open(Session& session, std::string_view text) { session.console.write(text, false); }

std::string read_answer(Session& session) {
  std::optional<std::string> line = session.console.read_line();
  if (!line) throw FatalError("input ended");
  return *line;
}

void wait_for_enter(Session& session) { (void)session.console.read_line(); }

bool is_yes(std::string_view answer) { return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y'); }

}  // namespace kelvanto
