#pragma once

#include <string>

#include "common/fixed_text.h"
#include "common/limits.h"
#include "common/one_based.h"

namespace kelvanto {

// The shared tables of one run. The driver owns one instance for the whole run and
// hands it to the stages; each stage that fills a table initialises it first.
struct RunTables {
  // Variable table, in document order. variable_count is the number of values each
  // data line holds; the variables without data that the user drops are flagged in
  // is_dropped and have no field, but their values are still read and passed over.
  OneBased<Name, MAX_VARIABLES> variable_names;
  int variable_count = 0;
  OneBased<bool, MAX_VARIABLES> is_dropped;

  // Lines of the document consumed before the data section; skipping this many lines
  // from the top lands on the first data line.
  int header_line_count = 0;

  // Value labels: the labels of variable v are the slots label_first[v] to
  // label_first[v] + label_count[v] - 1.
  OneBased<int, MAX_VARIABLES> label_count;
  OneBased<int, MAX_VARIABLES> label_first;
  OneBased<int, MAX_LABELS> label_codes;
  OneBased<LabelText, MAX_LABELS> label_texts;
  int label_total = 0;

  // Field layout.
  int case_count = 0;
  OneBased<int, MAX_VARIABLES> max_width;
  OneBased<int, MAX_VARIABLES> max_decimals;
  OneBased<int, MAX_VARIABLES> start_col;
  OneBased<int, MAX_VARIABLES> end_col;
  OneBased<bool, MAX_VARIABLES> is_integer;
  std::string format_text;
};

}  // namespace kelvanto
