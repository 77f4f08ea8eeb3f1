#include "ui/spinner.h"

#include "ui/console_io.h"
#include "ui/display.h"

namespace kelvanto {
namespace {

// One turn: the next shape drawn.
void turn(Ui& ui) {
  if (ui.spinner.shape > 4) ui.spinner.shape = 1;
  set_cursor(ui, 50, 20);
  static constexpr char shapes[] = {'-', '\\', '|', '/'};
  const char shape = shapes[ui.spinner.shape - 1];
  ui.events.progress_writes_begin();
  // When no console line is open the blank is the carriage-control character and the
  // shape shows at column 50; while the spinner's own line is open, the blank shows at
  // 50 and the shape at 51.
  write_open(ui, " ");
  write_open(ui, std::string_view(&shape, 1));
  ui.events.progress_writes_end(shape);
  ++ui.spinner.shape;
}

}  // namespace

void spin_progress(Ui& ui) {
  ui.events.progress_step();
  if (++ui.spinner.calls <= 3) return;
  ui.spinner.calls = 0;
  turn(ui);
}

void spin_progress_lines(Ui& ui, std::int64_t count) {
  if (count <= 0) return;
  ui.events.progress_steps(count);
  const std::int64_t calls = ui.spinner.calls + count;
  const std::int64_t turns = calls / 4;
  ui.spinner.calls = static_cast<int>(calls % 4);
  if (turns == 0) return;
  // The first turn may open the spinner's line; every later one draws the same two
  // cells, so only the last of them shows.
  turn(ui);
  if (turns == 1) return;
  for (std::int64_t skipped = (turns - 2) % 4; skipped > 0; --skipped) {
    if (ui.spinner.shape > 4) ui.spinner.shape = 1;
    ++ui.spinner.shape;
  }
  turn(ui);
}

}  // namespace kelvanto
