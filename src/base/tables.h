#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/fixed_text.h"
#include "base/limits.h"
#include "base/one_based.h"

namespace kelvanto {

// The shared tables of one run. The driver owns one instance for the whole run and
// hands it to the stages; each stage that fills a table initialises it first. The
// tables hold as many entries as the header part asks for; nothing grows with the data.
struct RunTables {
  // Variable table, in document order. variable_count is the number of values each
  // data line holds; the variables without data that the user drops are flagged in
  // is_dropped and have no field, but their values are still read and passed over.
  OneBased<Name> variable_names;
  int variable_count = 0;
  OneBased<bool> is_dropped;
  // Each stored name with its number, so that a name is found without a search
  // through the list.
  std::unordered_map<std::string, int> variable_numbers;

  // Lines of the document consumed before the data section; skipping this many lines
  // from the top lands on the first data line.
  std::int64_t header_line_count = 0;

  // Value labels: the labels of variable v are the slots label_first[v] to
  // label_first[v] + label_count[v] - 1.
  OneBased<int> label_count;
  OneBased<int> label_first;
  OneBased<int> label_codes;
  OneBased<LabelText> label_texts;
  int label_total = 0;

  // Field layout.
  std::int64_t case_count = 0;
  // What the census measured: the longest value of each variable (its sign and point
  // included) and the most decimals.
  OneBased<int> max_width;
  OneBased<int> max_decimals;
  // The width of each kept field in the format text: the measured width (at least 1)
  // and one column for the blank before the value.
  OneBased<int> field_width;
  OneBased<int> start_col;
  OneBased<int> end_col;
  OneBased<bool> is_integer;
  std::string format_text;

  // Data lines that hold fewer or more values than there are variables: how many, and
  // the document line number of the first.
  std::int64_t short_case_count = 0;
  std::int64_t first_short_line = 0;
  std::int64_t long_case_count = 0;
  std::int64_t first_long_line = 0;

  // The document ended before its begin-data line (the run then stops), and the first
  // header line that would have been a keyword in lower case ("BEGIN DATA"): its
  // number (0 when there is none) and its text as the hint quotes it.
  bool ended_before_data = false;
  std::int64_t keyword_case_line = 0;
  std::string keyword_case_text;
};

// Appends name as the next variable.
void add_variable(RunTables& tables, const Name& name);
// The number of the variable of that name, 0 when there is none.
int variable_number(const RunTables& tables, const Name& name);

}  // namespace kelvanto
