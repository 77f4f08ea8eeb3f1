/*
 * Formats and writes the dictionary that precedes the data lines, and counts its lines without
 * writing them. Variables marked as dropped are passed over, so the drop marks and the columns
 * must be settled in the tables first.
 */
#include "output/dictionary_section.h"

#include "base/fixed_text.h"
#include "ui/spinner.h"

namespace kelvanto {

std::string layout_line(const Name& name, int start_col, int end_col) {
  return std::string(name.view()) + "  (" + std::to_string(start_col) + "-" + std::to_string(end_col) + ")";
}

std::string label_line(int code, const LabelText& text) {
  // Codes of up to five digits take their own width; longer ones at least nine columns.
  const bool long_code = code >= 100000 || code <= -100000;
  const std::string code_text = long_code ? right_justified_min(code, 9) : std::to_string(code);
  return code_text + " " + std::string(text.view());
}

void write_dictionary_section(DataPasses& passes, const RunTables& tables) {
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    spin_progress(passes.ui);
    passes.output.write_line(layout_line(tables.variable_names[i], tables.start_col[i], tables.end_col[i]));
    const int count = tables.label_count[i];
    if (count <= 0) continue;
    passes.output.write_line("/");
    // The labels of all variables share one pair of arrays; a variable owns the count slots that
    // start at its label_first.
    for (int slot = tables.label_first[i]; slot < tables.label_first[i] + count; ++slot) {
      spin_progress(passes.ui);
      passes.output.write_line(label_line(tables.label_codes[slot], tables.label_texts[slot]));
    }
    passes.output.write_line("/");
  }
  passes.output.write_line("begin data");
}

// Must follow the same branches as write_dictionary_section, or a reader skips the wrong number of
// lines. Three kept variables, one of them with two labels, give 1 + 3 + (2 + 2) = 8.
std::int64_t dictionary_line_count(const RunTables& tables) {
  std::int64_t lines = 1;  // "begin data"
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    ++lines;
    if (tables.label_count[i] > 0) lines += tables.label_count[i] + 2;  // between two "/" lines
  }
  return lines;
}

}  // namespace kelvanto
