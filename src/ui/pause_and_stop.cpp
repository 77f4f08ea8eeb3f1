/*
 * Ends a run by exception; the wait precedes the mode change, which would otherwise clear the
 * prompt before it is read.
 */
#include "ui/pause_and_stop.h"

#include "base/run_errors.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"

namespace kelvanto {

void pause_and_stop(Ui& ui) {
  draw_message(ui, 100, 415, 13, " Press enter. Screen will clear.`");
  wait_for_enter(ui);
  set_video_mode(ui, TEXT_MODE);
  write_line(ui, " Stop - Program terminated.");
  throw RunStopped{};
}

}  // namespace kelvanto
