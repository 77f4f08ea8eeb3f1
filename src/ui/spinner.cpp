#include "ui/spinner.h"

#include "ui/console_io.h"
#include "ui/display.h"

namespace kelvanto {

namespace {

// One turn: the next shape drawn.
void turn(Session& session) {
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

}  // namespace

void spin_progress(Session& session) {
  session.events.progress_step();
  if (++session.spinner_calls <= 3) return;
  session.spinner_calls = 0;
  turn(session);
}

void spin_progress_lines(Session& session, std::int64_t count) {
  if (count <= 0) return;
  session.events.progress_steps(count);
  const std::int64_t calls = session.spinner_calls + count;
  const std::int64_t turns = calls / 4;
  session.spinner_calls = static_cast<int>(calls % 4);
  if (turns == 0) return;
  // The first turn may open the spinner's line; every later one draws the same two
  // cells, so only the last of them shows.
  turn(session);
  if (turns == 1) return;
  for (std::int64_t skipped = (turns - 2) % 4; skipped > 0; --skipped) {
    if (session.spinner_shape > 4) session.spinner_shape = 1;
    ++session.spinner_shape;
  }
  turn(session);
}

}  // namespace kelvanto
