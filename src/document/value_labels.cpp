#include "document/value_labels.h"

#include "document/keyword_case.h"
#include "document/label_dialogs.h"
#include "document/label_list.h"
#include "document/variable_list.h"
#include "ui/message.h"

namespace kelvanto {

bool is_begin_data(std::string_view text) {
  return starts_with_any(text.substr(0, 10), {"begin data", "Begin data", "Begin Data"});
}

namespace {

bool is_value_label_header(const document_line& line) {
  return starts_with_any(line.view().substr(0, 11), {"value label", "Value Label", "Value label"});
}

void clear_label_tables(HeaderReading& reading, RunTables& tables) {
  tables.label_count.assign(tables.variable_count, 0);
  tables.label_first.assign(tables.variable_count, 0);
  tables.label_codes.assign(0, 0);
  tables.label_texts.assign(0, LabelText{});
  tables.label_total = 0;
  tables.cut_labels = LossNote{};
  reading.label_dialogs.undefined_count = 0;
}

// Whether the line after the current one is a begin-data line. The line is read from
// the document directly and given back: it is neither counted nor shown. After the
// last line there is none, which is no begin-data line.
bool next_line_begins_data(HeaderReading& reading) {
  std::string text;
  if (!read_line_start(reading.document, text, 15)) return false;
  reading.document.step_back();
  return is_begin_data(text);
}

void read_line_or_stop(HeaderReading& reading, RunTables& tables, document_line& line) {
  if (!read_document_line(reading, line, tables.header_line_count)) stop_at_premature_end(reading, tables);
}

// A gap line is looked at only for its first words: its start is kept, not the line.
void read_gap_line_or_stop(HeaderReading& reading, RunTables& tables, document_line& line) {
  if (!read_document_line_start(reading, line, tables.header_line_count))
    stop_at_premature_end(reading, tables);
}

// The column of the first "{" from column start up to the last non-blank one; 0 when
// there is none.
int find_list_start(const document_line& line, int start) {
  for (int column = start; column < line.end; ++column)
    if (line.at(column) == '{') return column;
  return 0;
}

}  // namespace

void read_value_labels(HeaderReading& reading, RunTables& tables) {
  clear_label_tables(reading, tables);
  document_line line;

  // Gap lines, up to the value-label header or the begin-data line.
  for (;;) {
    read_gap_line_or_stop(reading, tables, line);
    if (is_value_label_header(line)) break;
    if (is_begin_data(line.view())) return;
    note_keyword_in_other_case(tables, line, true);
  }
  draw_message(reading.ui, 50, 60, 0, " Processing list of variable names.`");
  draw_message(reading.ui, 50, 60, 14, " Processing value labels.`");

  for (;;) {
    read_line_or_stop(reading, tables, line);
    bool begin_data_next = next_line_begins_data(reading);
    if (line.end == 0) continue;

    Name name;
    int position = 1;
    bool no_word = false;
    next_word(name, line.text, line.end, position, no_word);
    if (is_begin_data_in_section(line)) return;
    note_keyword_in_other_case(tables, line, false);

    erase_variable_line(reading, tables);
    const int v = resolve_label_variable(reading, tables, name);
    if (tables.label_first[v] != 0) {
      refuse_repeated_labels(reading, tables, v);
      continue;
    }

    if (const int brace = find_list_start(line, position); brace > 0) {
      LabelLine label_line{reading, tables, line};
      int list_position = brace;
      bool stored = false;
      parse_label_list(label_line, v, list_position, stored);
      if (!stored) {
        tables.label_count[v] = 0;
        tables.label_first[v] = 0;
      }
      // A list that went on to the begin-data line ends the section there, the line
      // read and counted. After other continuation lines the end test looks at the
      // last line the list took and at the line after that one.
      if (label_line.begin_data_read) return;
      if (label_line.continued) begin_data_next = next_line_begins_data(reading);
    }

    if (line.ends_with_comma || !begin_data_next) continue;
    erase_variable_line(reading, tables);
    return;
  }
}

}  // namespace kelvanto
