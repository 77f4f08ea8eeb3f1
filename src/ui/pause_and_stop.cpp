#include "ui/pause_and_stop.h"

#include "base/run_errors.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"

namespace kelvanto {

void pause_and_stop(Session& session) {
  draw_message(session, 100, 415, 13, " Press enter. Screen will clear.`");
  wait_for_enter(session);
  set_video_mode(session, TEXT_MODE);
  write_line(session, " Stop - Program terminated.");
  throw RunStopped{};
}

}  // namespace kelvanto
