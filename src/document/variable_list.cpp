#include "document/variable_list.h"

#include "document/header_dialog.h"
#include "document/name_panel.h"
#include "document/rename_dialog.h"
#include "ui/message.h"
#include "ui/pause_and_stop.h"

namespace kelvanto {
namespace {

bool is_separator(char ch) { return ch == ' ' || ch == ',' || ch == '\t'; }

bool is_header_keyword(const Name& word) {
  return equals_any_padded(word.view(), NAME_LENGTH, {"variables", "Variables", "VARIABLES"});
}

// A repeated name is renamed until it repeats none; then it is stored and listed.
void store_name(HeaderReading& reading, RunTables& tables, Name word) {
  while (variable_number(tables, word) != 0) word = ask_new_name(reading, word);
  add_variable(tables, word);
  show_in_name_panel(reading, tables, tables.variable_count);
}

// A word of more than NAME_LENGTH characters is cut; the first such name is kept, as
// written, for the run's notes. The word ends before position.
void note_cut_name(RunTables& tables, std::string_view text, int position, const Name& word) {
  int first = position - 1;
  while (first > 1 && !is_separator(text[static_cast<std::size_t>(first - 2)])) --first;
  const int length = position - first;
  if (length <= NAME_LENGTH) return;
  LossNote& cut = tables.cut_names;
  if (cut.count++ > 0) return;
  cut.first_line = tables.header_line_count;
  const std::string_view cut_word = word.view();
  cut.first = shown_text(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(length))) +
              " as " + std::string(cut_word.substr(0, cut_word.find_last_not_of(' ') + 1));
}

void store_names_of_line(HeaderReading& reading, RunTables& tables, const document_line& line) {
  int position = 1;
  for (;;) {
    Name word;
    bool no_word = false;
    next_word(word, line.text, line.end, position, no_word);
    if (no_word) return;
    note_cut_name(tables, line.text, position, word);
    store_name(reading, tables, word);
    if (position >= line.end) return;
  }
}

// Reads lines until one begins with the header keyword or the user takes a line as the
// first name line. At the end of the document the line stays as it was, so the same
// word comes up again. Returns true when line is to be read as the first name line.
bool find_header_line(HeaderReading& reading, RunTables& tables, document_line& line) {
  for (;;) {
    (void)read_document_line(reading, line, tables.header_line_count);
    Name word;
    int position = 1;
    bool no_word = false;
    next_word(word, line.text, line.end, position, no_word);
    if (is_header_keyword(word)) return false;
    if (header_dialog_takes_line(reading, word)) return true;
  }
}

}  // namespace

void next_word(Name& word, std::string_view text, int limit, int& position, bool& no_word) {
  word = Name{};
  int count = 0;
  if (position == 0) position = 1;
  no_word = false;
  if (position >= limit) {
    ++position;
    no_word = true;
    return;
  }
  for (;;) {
    const char ch = text[static_cast<std::size_t>(position - 1)];
    if (is_separator(ch)) {
      if (count > 0) return;
      if (++position >= limit) {
        no_word = true;
        return;
      }
      continue;
    }
    if (++count <= NAME_LENGTH) word[count] = ch;
    if (count == NAME_LENGTH + 1) blank_cut_character(word, ch);
    if (++position >= limit) return;
  }
}

void read_variable_list(HeaderReading& reading, RunTables& tables) {
  tables.variable_names.assign(0, Name{});
  tables.variable_numbers.clear();
  tables.variable_count = 0;
  tables.header_line_count = 0;
  tables.cut_names = LossNote{};

  document_line line;
  bool line_in_hand = find_header_line(reading, tables, line);
  draw_message(reading.ui, 50, 60, 15, " Processing list of variable names.`");
  // A name line that ends with a comma continues the list on the next line.
  for (;;) {
    if (!line_in_hand && !read_document_line(reading, line, tables.header_line_count)) break;
    line_in_hand = false;
    store_names_of_line(reading, tables, line);
    if (!line.ends_with_comma) break;
  }
  // The list grew by doubling; what it holds stays for the whole run.
  tables.variable_names.items.shrink_to_fit();
  // The later stages need at least one variable.
  if (tables.variable_count == 0) {
    draw_message(reading.ui, 100, 385, 12, " No variable names found.`");
    pause_and_stop(reading.ui);
  }
}

}  // namespace kelvanto
