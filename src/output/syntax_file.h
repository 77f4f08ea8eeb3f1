#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/one_based.h"
#include "base/tables.h"

namespace kelvanto {

// What the syntax file says besides the tables: where the output is and where it came
// from.
struct SyntaxFacts {
  std::string data_file;      // the output file, as the statistics package is to open it
  std::string document_name;  // the document that was converted
  std::string date;           // the run's date
  // The codes of --missing, as given: user-missing values of every variable read as a
  // number.
  std::vector<std::string> missing_codes = {};
};

// A syntax file for the statistics package PSPP that reads the output of a completed
// conversion: the fields of the kept variables at their columns with their decimals, the
// value labels, blank fields as missing values. The lines are as few as the header part
// makes them; nothing in it depends on the data.
struct SyntaxFile {
  std::vector<std::string> lines;
  // For standard error: every way in which the syntax reads a variable otherwise than
  // the dictionary gives it (a name PSPP does not take, a field read as text), so that
  // nothing is changed without a word.
  std::vector<std::string> notes;
};

// The widest field that PSPP reads as a number; wider fields are read as text.
inline constexpr int WIDEST_NUMBER_FIELD = 40;
// The significant digits that PSPP's numbers hold exactly.
inline constexpr int EXACT_DIGITS = 15;

SyntaxFile syntax_file(const RunTables& tables, const SyntaxFacts& facts);

// text as a PSPP string: in single quotes, a quote inside doubled. A text with a control
// character (which a quoted string cannot hold on one line) is written in hexadecimal.
std::string syntax_string(std::string_view text);

// The name each kept variable has in the syntax: its own when PSPP takes it as a
// variable name, otherwise one made from it that PSPP takes and that no other kept
// variable has (PSPP does not tell letter case apart in names). Empty for dropped
// variables. The time is linear in the number of variables: names_tried, where given,
// is set to the number of names tried, at most three times the number of variables.
OneBased<std::string> syntax_names(const RunTables& tables, std::int64_t* names_tried = nullptr);

}  // namespace kelvanto
