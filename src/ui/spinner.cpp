#include "ui/spinner.h"

#include "ui/console_io.h"
#include "ui/display.h"

namespace kelvanto {

void spin_progress(Session& session) {
  session.events.progress_step();
  if (++session.spinner_calls <= 3) return;
  session.spinner_calls = 0;
  if (session.spinner_shape > 4) session.spinner_shape = 1;
  set_cursor(session, 50, 20);
  static constexpr char shapes[] = {'-', '\\', '|', '/'};
  const char shape = shapes[session.spinner_shape - 1];
  session.events.progress_writes_begin();
  // When no console line is open the blank is the carriage-control character and the
  // shape shows at column 50; while the spinner's own line is open, the blank shows at
  // 50 and the shape at 51.
  write_open(session, " ");
  write_open(session, std::string_view(&shape, 1));
  session.events.progress_writes_end(shape);
  ++session.spinner_shape;
}

}  // namespace kelvanto
