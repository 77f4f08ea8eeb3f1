#pragma once

#include <cstdint>
#include <string>

#include "base/tables.h"
#include "output/data_passes.h"

namespace kelvanto {

// A variable's layout line: the 15-character name, two blanks and "(start-end)".
std::string layout_line(const Name& name, int start_col, int end_col);

// A value label line: the code, a blank and the 15-character text. Codes below 100000
// take as many characters as they have digits; larger ones are right-justified in 9
// characters, or take all their digits when they have more.
std::string label_line(int code, const LabelText& text);

// Writes the dictionary at the top of the output: the layout line and label block of
// every variable that is not dropped, then "begin data".
void write_dictionary_section(DataPasses& passes, const RunTables& tables);

// The number of lines write_dictionary_section writes, "begin data" included: the lines
// a program that reads the output skips to reach the first data line.
std::int64_t dictionary_line_count(const RunTables& tables);

}  // namespace kelvanto
