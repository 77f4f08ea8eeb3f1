#include "document/rename_dialog.h"

#include "document/line_reader.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"

namespace kelvanto {
namespace {

// Where the new name is typed; blanks written there wipe the echo.
constexpr int FIELD_COLUMN = 40;
constexpr int FIELD_ROW = 20;

constexpr std::string_view enter_prompt = " Please enter a new name for this variable:`";
constexpr std::string_view blank_prompt = " Please type a variable name:`";

}  // namespace

Name ask_new_name(HeaderReading& reading, const Name& repeated) {
  const std::string duplicate_text =
      " duplicate variable name (" + std::string(repeated.view()) + ") found.`";
  draw_message(reading.ui, 50, 300, 12, duplicate_text);
  draw_message(reading.ui, 50, 315, 12, enter_prompt);
  for (;;) {
    set_cursor(reading.ui, FIELD_COLUMN, FIELD_ROW);
    const std::string answer = read_answer(reading.ui);
    Name typed(answer);
    // A name cut to its 15 bytes ends in no part of a UTF-8 character, as a name of the
    // document does.
    if (answer.size() > static_cast<std::size_t>(NAME_LENGTH))
      blank_cut_character(typed, answer[NAME_LENGTH]);
    draw_message(reading.ui, 50, 300, 0, duplicate_text);
    draw_message(reading.ui, 50, 316, 0, blank_prompt);
    draw_message(reading.ui, 50, 315, 0, enter_prompt);
    set_cursor(reading.ui, FIELD_COLUMN, FIELD_ROW);
    write_open(reading.ui, std::string(20, ' '));
    int end = 0;
    bool ends_with_comma = false;
    find_last_non_blank(typed.view(), end, ends_with_comma);
    if (end > 0) return typed;
    draw_message(reading.ui, 50, 316, 12, blank_prompt);
  }
}

}  // namespace kelvanto
