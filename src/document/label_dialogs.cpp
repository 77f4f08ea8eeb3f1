#include "document/label_dialogs.h"

#include <cstdint>
#include <optional>

#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"
#include "ui/pause_and_stop.h"

namespace kelvanto {
namespace {

// The console fields of the variable-number question: the answer is typed on the
// first row, the range hint goes on the second.
constexpr int FIELD_COLUMN = 41;
constexpr int ANSWER_ROW = 20;
constexpr int HINT_ROW = 21;
const std::string field_blanks(20, ' ');

constexpr std::string_view question = " Which variable should this be? Enter variable #:`";
constexpr std::string_view continue_prompt = "  Press enter to continue.`";

std::string variable_text(const RunTables& tables, int v, std::string_view between) {
  return " Variable #" + right_justified_min(v, 3) + std::string(between) +
         std::string(tables.variable_names[v].view());
}

void clear_field(HeaderReading& reading, int row) {
  set_cursor(reading.ui, FIELD_COLUMN, row);
  write_open(reading.ui, field_blanks);
}

bool is_answer_separator(char ch) { return ch == ' ' || ch == ',' || ch == '\t'; }

// The first word of an answer as a whole number (an optional sign, then digits only).
// Nothing for a line without a word or a word that is not a whole number. Numbers too
// large for the table are kept large enough to be out of range.
std::optional<std::int64_t> whole_number(std::string_view answer) {
  std::size_t i = 0;
  while (i < answer.size() && is_answer_separator(answer[i])) ++i;
  std::size_t end = i;
  while (end < answer.size() && !is_answer_separator(answer[end])) ++end;
  std::string_view word = answer.substr(i, end - i);
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (word.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') return std::nullopt;
    if (value < 100000000000) value = value * 10 + (ch - '0');
  }
  return negative ? -value : value;
}

// Reads lines at the answer field until one begins with a whole number.
std::int64_t read_variable_number(HeaderReading& reading) {
  for (;;) {
    set_cursor(reading.ui, FIELD_COLUMN, ANSWER_ROW);
    if (std::optional<std::int64_t> number = whole_number(read_answer(reading.ui))) return *number;
    // The screen says nothing and waits for the next answer at the same place.
    reading.ui.events.answer_passed_over("not a whole number");
  }
}

}  // namespace

void find_variable(HeaderReading& reading, const RunTables& tables, const Name& word, int& number,
                   bool& found) {
  number = variable_number(tables, word);
  found = number != 0;
  if (!found) ++reading.label_dialogs.undefined_count;
}

int resolve_label_variable(HeaderReading& reading, const RunTables& tables, const Name& word) {
  int number = 0;
  bool found = false;
  find_variable(reading, tables, word, number, found);
  if (found) {
    reading.label_dialogs.shown_variable = number;
    draw_message(reading.ui, 100, 250, 11, variable_text(tables, number, ": "));
    return number;
  }

  const std::string undefined_text = " -- undefined variable :'" + std::string(word.view()) + "'`";
  draw_message(reading.ui, 100, 270, 12, undefined_text);
  if (reading.label_dialogs.undefined_count > MAX_UNDEFINED) {
    draw_message(reading.ui, 100, 385, 12, " Too many undefined variables.`");
    draw_message(reading.ui, 100, 400, 12, " Program must stop.`");
    pause_and_stop(reading.ui);
  }

  for (;;) {
    clear_field(reading, ANSWER_ROW);
    draw_message(reading.ui, 40, 320, 12, question);
    const std::int64_t answer = read_variable_number(reading);
    if (answer >= 1 && answer <= tables.variable_count) {
      number = static_cast<int>(answer);
      break;
    }
    clear_field(reading, HINT_ROW);
    set_cursor(reading.ui, FIELD_COLUMN, HINT_ROW);
    write_open(reading.ui, "from 1 to " + right_justified_min(tables.variable_count, 2));
  }

  draw_message(reading.ui, 40, 320, 0, question);
  draw_message(reading.ui, 100, 270, 0, undefined_text);
  const std::string chosen_text = variable_text(tables, number, " <");
  draw_message(reading.ui, 100, 250, 12, chosen_text);
  clear_field(reading, HINT_ROW);
  clear_field(reading, ANSWER_ROW);
  draw_message(reading.ui, 100, 440, 13, continue_prompt);
  wait_for_enter(reading.ui);
  draw_message(reading.ui, 100, 250, 0, chosen_text);
  draw_message(reading.ui, 100, 440, 0, continue_prompt);
  return number;
}

void erase_variable_line(HeaderReading& reading, const RunTables& tables) {
  if (reading.label_dialogs.shown_variable > 0)
    draw_message(reading.ui, 100, 250, 0, variable_text(tables, reading.label_dialogs.shown_variable, ": "));
}

void refuse_repeated_labels(HeaderReading& reading, const RunTables& tables, int v) {
  const std::string refusal = variable_text(tables, v, " <") + "> already has labels defined.`";
  constexpr std::string_view ignored = " This line will be ignored.`";
  draw_message(reading.ui, 100, 250, 12, refusal);
  draw_message(reading.ui, 100, 265, 12, ignored);
  draw_message(reading.ui, 100, 440, 13, continue_prompt);
  wait_for_enter(reading.ui);
  draw_message(reading.ui, 100, 250, 0, refusal);
  draw_message(reading.ui, 100, 265, 0, ignored);
  draw_message(reading.ui, 100, 440, 0, continue_prompt);
}

void stop_at_premature_end(HeaderReading& reading, RunTables& tables) {
  tables.ended_before_data = true;
  draw_message(reading.ui, 100, 400, 14, " Premature end of file; no data.`");
  pause_and_stop(reading.ui);
}

}  // namespace kelvanto
