#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/fixed_text.h"
#include "base/limits.h"
#include "base/line_ranges.h"
#include "base/name_index.h"
#include "base/one_based.h"

namespace kelvanto {

// What the conversion kept otherwise than the document wrote it, for one kind of loss:
// how many, the document line of the first, and what the first showed (as the note on
// standard error shows it; empty where the line says enough).
struct LossNote {
  std::int64_t count = 0;
  std::int64_t first_line = 0;
  std::string first;
};

// The kinds of loss that the data lines are looked at for, in the order the notes
// give them.
enum DataLossKind : int {
  EMPTY_FIELD,       // two commas with only blanks or tabs between them (lines)
  JOINED_BY_LETTER,  // a digit, letters, then a digit or a sign (values)
  JOINED_BY_MINUS,   // a digit, a minus and a digit (values)
  QUOTES,            // a quote or an apostrophe (lines)
  LEADING_ZERO,      // a whole number of two or more digits that begins with 0 (values)
  DATA_LOSS_KINDS
};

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
  // The stored names' numbers, so that a name is found without a search through the
  // list.
  NameIndex variable_numbers;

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
  // Where the census found the data lines, for a data pass whose threads each write
  // their own part of the output.
  LineRanges data_ranges;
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

  // What the data lines lose, by kind (DataLossKind).
  std::array<LossNote, DATA_LOSS_KINDS> data_losses;
  // Variable names and label texts cut to their 15 characters. The first name is shown
  // as "NAME as CUT", the first label as "VARIABLE, code CODE: \"TEXT\"".
  LossNote cut_names;
  LossNote cut_labels;
};

// Appends name as the next variable.
void add_variable(RunTables& tables, const Name& name);
// The number of the variable of that name, 0 when there is none.
int variable_number(const RunTables& tables, const Name& name);

}  // namespace kelvanto
