/*
 * Passes text and answers through the line console of Ui: the flag given to write tells whether
 * the line ends, and an empty optional from read_line means ended input.
 */
#include "ui/console_io.h"

#include "base/run_errors.h"

namespace kelvanto {

void write_line(Ui& ui, std::string_view text) { ui.console.write(text, true); }

void write_open(Ui& ui, std::string_view text) { ui.console.write(text, false); }

std::string read_answer(Ui& ui) {
  std::optional<std::string> line = ui.console.read_line();
  if (!line) throw FatalError("input ended");
  return *line;
}

void wait_for_enter(Ui& ui) { (void)ui.console.read_line(); }

bool is_yes(std::string_view answer) { return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y'); }

}  // namespace kelvanto
