#include "ui/spinner.h"

#include "ui/console_io.h"
#include "ui/display.h"

namespace kelvanto {

void spin_progress(Ui& ui) {
  ui.events.progress_step();
  if (++ui.spinner.calls <= 3) return;
  ui.spinner.calls = 0;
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

}  // namespace kelvanto
