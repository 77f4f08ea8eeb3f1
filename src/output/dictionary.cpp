#include "output/dictionary.h"

#include "base/fixed_text.h"
#include "output/dictionary_section.h"
#include "output/field_layout.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"
#include "ui/spinner.h"

namespace kelvanto {
namespace {

constexpr int NO_DATA_X = 100;
constexpr int NO_DATA_COLOUR = 14;
constexpr int ANSWER_COLUMN = 44;
constexpr int ANSWER_ROW = 20;
constexpr std::string_view HUH_TEXT = " Huh?   yes = y   no = n `";

std::string no_data_message(const RunTables& tables, int variable) {
  return "   there is no data for variable #" + right_justified_min(variable, 3) + " (" +
         std::string(tables.variable_names[variable].view()) + ")`";
}

// Lists the variables without data: the first three from row 300 upwards, then "to"
// above them and the latest one on row 240, each replacing the one before. Returns
// how many there are.
int show_variables_without_data(DataPasses& passes, const RunTables& tables) {
  int no_data_count = 0;
  std::string message;
  for (int i = 1; i <= tables.variable_count; ++i) {
    spin_progress(passes.ui);
    if (tables.max_width[i] != 0) continue;
    ++no_data_count;
    const std::string previous = message;
    message = no_data_message(tables, i);
    if (no_data_count <= 3) {
      draw_message(passes.ui, NO_DATA_X, 315 - 15 * no_data_count, NO_DATA_COLOUR, message);
    } else {
      draw_message(passes.ui, NO_DATA_X, 255, NO_DATA_COLOUR, "              to `");
      draw_message(passes.ui, NO_DATA_X, 240, 0, previous);
      draw_message(passes.ui, NO_DATA_X, 240, NO_DATA_COLOUR, message);
    }
  }
  return no_data_count;
}

// Asks until the answer is a single y, Y, n or N (blanks after it allowed). Returns
// true when the variables without data are to be dropped.
bool ask_to_drop(DataPasses& passes) {
  draw_message(passes.ui, 100, 315, 13, " Should these variables be ignored? (y/n):`");
  for (;;) {
    set_cursor(passes.ui, ANSWER_COLUMN, ANSWER_ROW);
    const std::string answer = padded(read_answer(passes.ui), 4);
    // Wipe the typed answer and any earlier Huh? text.
    set_cursor(passes.ui, ANSWER_COLUMN, ANSWER_ROW);
    write_open(passes.ui, std::string(18, ' '));
    draw_message(passes.ui, 200, 330, 0, HUH_TEXT);
    const bool drop = answer == "y   " || answer == "Y   ";
    const bool keep = answer == "n   " || answer == "N   ";
    if (keep)
      draw_message(passes.ui, 100, 330, 14, " These variables will be kept; all their values will be \"0\"`");
    if (drop || keep) {
      passes.ui.events.answer_drawing_begin();
      draw_message(passes.ui, 370, 315, 15, answer + "`");
      passes.ui.events.answer_drawing_end();
      return drop;
    }
    draw_message(passes.ui, 200, 330, 12, HUH_TEXT);
  }
}

// The format text in rows of 100 characters from y = 165; at most five rows.
void show_format_text(DataPasses& passes, const std::string& format_text) {
  draw_message(passes.ui, 40, 150, 14, " format:`");
  constexpr std::size_t ROW_LENGTH = MESSAGE_LENGTH;
  for (std::size_t row = 0; row < 5 && row * ROW_LENGTH < format_text.size(); ++row) {
    const std::string text = format_text.substr(row * ROW_LENGTH, ROW_LENGTH) + "`";
    draw_message(passes.ui, 45, 165 + 15 * static_cast<int>(row), 14, text);
  }
}

}  // namespace

void write_dictionary(DataPasses& passes, RunTables& tables) {
  tables.is_dropped.assign(tables.variable_count, false);
  const int no_data_count = show_variables_without_data(passes, tables);
  if (no_data_count > 0 && ask_to_drop(passes)) {
    // Exactly the variables without data are dropped, wherever they stand.
    for (int i = 1; i <= tables.variable_count; ++i) tables.is_dropped[i] = tables.max_width[i] == 0;
  }
  lay_out_fields(tables);
  write_dictionary_section(passes, tables);
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) spin_progress(passes.ui);
  settle_field_kinds(tables);
  show_format_text(passes, tables.format_text);
}

}  // namespace kelvanto
