#include "document/header_dialog.h"

#include "ui/console_io.h"
#include "ui/message.h"
#include "ui/pause_and_stop.h"

namespace kelvanto {

bool header_dialog_takes_line(HeaderReading& reading, const Name& first_word) {
  // The texts stay on the screen; a later line that fails too draws them again, and
  // its word over the old one.
  draw_message(reading.ui, 100, 320, 12, " Your file should begin with the word <variables>.`");
  draw_message(reading.ui, 100, 335, 12, " Instead, it begins with `");
  draw_message(reading.ui, 275, 335, 13, std::string(first_word.view()) + TERMINATOR);
  draw_message(reading.ui, 100, 350, 12, " Is this a variable name? (y/n) `");
  if (is_yes(read_answer(reading.ui))) return true;
  draw_message(reading.ui, 100, 365, 12, " Should this line be skipped? (y/n)`");
  if (is_yes(read_answer(reading.ui))) return false;
  draw_message(reading.ui, 100, 385, 12, " Please correct file and start again.`");
  pause_and_stop(reading.ui);
}

}  // namespace kelvanto
