#include "document/label_list.h"

#include <cstdint>

#include "document/keyword_case.h"
#include "document/label_dialogs.h"
#include "ui/message.h"
#include "ui/pause_and_stop.h"

namespace kelvanto {
namespace {

constexpr std::int64_t LARGEST_CODE = 2147483647;

// Where the document may end in the middle of a list: in the scan for a code or an "=",
// or in a label text, which reports the end at a place of its own.
enum class ScanOf { code, text };

// Reads the line that continues a comma-terminated label line. False when the current
// line does not go on, or when the line after it is the begin-data line.
bool continue_on_next_line(LabelLine& label_line, ScanOf scan = ScanOf::code) {
  if (!label_line.line.ends_with_comma || label_line.begin_data_read) return false;
  if (!read_document_line(label_line.reading, label_line.line, label_line.tables.header_line_count)) {
    if (scan == ScanOf::text) {
      label_line.tables.ended_before_data = true;
      draw_message(label_line.reading.ui, 400, 100, 12, " Premature end of file; no data.`");
      pause_and_stop(label_line.reading.ui);
    }
    stop_at_premature_end(label_line.reading, label_line.tables);
  }
  label_line.continued = true;
  if (is_begin_data_in_section(label_line.line)) {
    label_line.begin_data_read = true;
    return false;
  }
  note_keyword_in_other_case(label_line.tables, label_line.line, false);
  return true;
}

// Moves position one column on, over into a continuation line when the current line
// ends there. False when the list has no further character. A quoted label text ends
// with its line: only codes are sought on the next one.
bool advance(LabelLine& label_line, int& position, ScanOf scan = ScanOf::code, bool quoted = false) {
  ++position;
  while (position >= label_line.line.end) {
    if (quoted || !continue_on_next_line(label_line, scan)) return false;
    position = 1;
  }
  return true;
}

void draw_line_notice(HeaderReading& reading, std::string_view text, std::int64_t line_number) {
  draw_message(reading.ui, 100, 400, 12, std::string(text) + right_justified_min(line_number, 2) + "`");
}

void take_back_label(RunTables& tables, int v) {
  --tables.label_count[v];
  --tables.label_total;
  tables.label_codes.pop_back();
  tables.label_texts.pop_back();
}

void store_label_text(RunTables& tables, const LabelText& buffer, bool& stored) {
  tables.label_texts[tables.label_total] = buffer;
  stored = true;
}

// A label text of more than LABEL_LENGTH characters is cut; the first such label is
// kept, with its variable and code, for the run's notes.
void note_cut_label(RunTables& tables, int v, const std::string& written) {
  LossNote& cut = tables.cut_labels;
  if (cut.count++ > 0) return;
  const std::string_view name = tables.variable_names[v].view();
  cut.first_line = tables.header_line_count;
  cut.first = std::string(name.substr(0, name.find_last_not_of(' ') + 1)) + ", code " +
              std::to_string(tables.label_codes[tables.label_total]) + ": \"" + shown_text(written) + "\"";
}

// How a label text ended: the list goes on with the next code, or it is over.
enum class TextEnd { next_code, list_over };

// Gathers the text of the label in slot label_total, from the column after its "=".
// Outside quotes it ends at a blank, comma or "}"; inside quotes at the closing quote or
// at the line's end (a comma inside quotes is text). A label emptied by its closing
// quote or by "}" is taken back.
TextEnd read_label_text(LabelLine& label_line, int v, int& position, bool& stored) {
  RunTables& tables = label_line.tables;
  LabelText buffer;
  int count = 0;
  bool cut = false;
  // The text as written, as far as a note shows it.
  std::string written;
  const auto store = [&] {
    store_label_text(tables, buffer, stored);
    if (cut) note_cut_label(tables, v, written);
  };
  bool single_quoted = false;
  bool double_quoted = false;
  for (;;) {
    const bool quoted = single_quoted || double_quoted;
    if (!advance(label_line, position, ScanOf::text, quoted)) {
      if (count > 0) store();
      // A quote left open ends with its line; the list goes on over the next line when
      // this one ends with a comma.
      return quoted && label_line.line.ends_with_comma ? TextEnd::next_code : TextEnd::list_over;
    }
    const char ch = label_line.line.at(position);
    if (!quoted && (ch == ',' || ch == ' ')) {
      if (count > 0) {
        store();
        return TextEnd::next_code;
      }
    } else if ((single_quoted && ch == '\'') || (double_quoted && ch == '"')) {
      if (count > 0) {
        store();
      } else {
        take_back_label(tables, v);
      }
      return TextEnd::next_code;
    } else if (!quoted && ch == '}') {
      if (count > 0) {
        store();
      } else {
        take_back_label(tables, v);
      }
      return TextEnd::list_over;
    } else if (count == 0 && ch == '\'') {
      single_quoted = true;
    } else if (count == 0 && ch == '"') {
      double_quoted = true;
    } else {
      if (written.size() <= SHOWN_LENGTH) written += ch;
      if (count < LABEL_LENGTH) {
        buffer[++count] = ch;
      } else if (!cut) {
        cut = true;
        blank_cut_character(buffer, ch);
      }
    }
  }
}

}  // namespace

bool is_begin_data_in_section(const document_line& line) {
  return starts_with_any(line.view().substr(0, 10), {"begin data", "Begin data", "Begin Data", "BEGIN DATA"});
}

void read_label_code(LabelLine& label_line, int& position, int& code, bool& no_code, bool& too_large) {
  no_code = true;
  too_large = false;
  std::int64_t value = code;
  bool negative = false;
  for (;;) {
    if (!advance(label_line, position)) break;
    const char ch = label_line.line.at(position);
    if (ch == ' ') {
      if (value != 0) break;
    } else if (ch >= '0' && ch <= '9') {
      // A minus right before the first digit makes the code negative.
      if (no_code) negative = position > 1 && label_line.line.at(position - 1) == '-';
      value = value * 10 + (ch - '0');
      no_code = false;
      if (value > LARGEST_CODE) {
        too_large = true;
        draw_line_notice(label_line.reading, " Label code too large on line ",
                         label_line.tables.header_line_count);
        return;
      }
    } else if (!no_code) {
      break;
    }
  }
  code = static_cast<int>(negative ? -value : value);
}

void find_equals_sign(LabelLine& label_line, int& position, std::int64_t line_number, bool& found) {
  found = false;
  for (;;) {
    for (; position < label_line.line.end; ++position) {
      if (label_line.line.at(position) == '=') {
        found = true;
        return;
      }
    }
    if (!continue_on_next_line(label_line)) break;
    position = 1;
    line_number = label_line.tables.header_line_count;
  }
  draw_line_notice(label_line.reading, " No '=' found on line ", line_number);
}

void parse_label_list(LabelLine& label_line, int v, int& position, bool& stored) {
  RunTables& tables = label_line.tables;
  stored = false;
  for (;;) {
    int code = 0;
    bool no_code = true;
    bool too_large = false;
    read_label_code(label_line, position, code, no_code, too_large);
    if (no_code || too_large) return;

    // A new label, in the next slot.
    ++tables.label_count[v];
    ++tables.label_total;
    tables.label_codes.push_back(code);
    tables.label_texts.push_back(LabelText{});
    if (tables.label_first[v] == 0) tables.label_first[v] = tables.label_total;

    bool found = false;
    find_equals_sign(label_line, position, tables.header_line_count, found);
    if (!found) {
      take_back_label(tables, v);
      return;
    }
    if (read_label_text(label_line, v, position, stored) == TextEnd::list_over) return;
  }
}

}  // namespace kelvanto
