#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/one_based.h"
#include "base/tables.h"

namespace kelvanto {

// The data files of the statistics packages written beside the output: an SPSS system
// file (.sav) and a Stata file (.dta).
enum class StatsFormat { sav, dta };

// A code that --missing makes a user-missing value of every variable: its text as
// given (a number as the data section writes one) and its value.
struct MissingCode {
  std::string text;
  double value = 0;
};

// The codes of a --missing option: numbers separated by commas, at most
// MAX_MISSING_CODES (PSPP takes three discrete missing values per variable), none
// twice. Returns what is wrong with the text, empty when codes holds them.
inline constexpr int MAX_MISSING_CODES = 3;
std::string parse_missing_codes(std::string_view text, std::vector<MissingCode>& codes);

// One kept variable as the file holds it.
struct StatsVariable {
  int number = 0;     // in the tables
  std::string name;   // as the format takes it
  std::string label;  // the document's own name where the file's differs, else empty
  std::string print_format;
  int field_start = 0;  // the field's first column in a data line, from 0
  int field_width = 0;
  int field_decimals = 0;  // the digits after the point in every value of the field
  // The value labels: one per code (the first of a code labelled twice, as PSPP takes
  // them), in the dictionary's order.
  std::vector<std::pair<int, std::string>> labels;
};

struct StatsDictionary {
  StatsFormat format = StatsFormat::sav;
  std::vector<StatsVariable> variables;
  std::string file_label;  // the document's name and the run's date
  // The width of a data line: the end of the last kept field.
  int line_width = 0;
  // For standard error, one line for each kind of thing the file holds otherwise than
  // the dictionary gives it, with how often and where first.
  std::vector<std::string> notes;
};

// The largest magnitude that a Stata double holds; larger values are Stata's missing
// values.
inline constexpr double STATA_LARGEST_DOUBLE = 8.988465674311579e307;
// Stata's value labels are 32-bit codes below the missing values: from
// -2,147,483,647 to 2,147,483,620.
inline constexpr long long STATA_SMALLEST_CODE = -2147483647LL;
inline constexpr long long STATA_LARGEST_CODE = 2147483620LL;
// The widest field and the most decimals that an SPSS print format shows.
inline constexpr int SPSS_WIDEST_FORMAT = 40;
inline constexpr int SPSS_MOST_DECIMALS = 16;
// The bytes of a file label: 64 in an SPSS file, 80 in a Stata file.
inline constexpr std::size_t SPSS_FILE_LABEL_BYTES = 64;
inline constexpr std::size_t STATA_FILE_LABEL_BYTES = 80;

StatsDictionary stats_dictionary(const RunTables& tables, StatsFormat format, std::string_view document_name,
                                 std::string_view date);

// The name each kept variable has in a Stata file: its own when it is made of ASCII
// letters, digits and "_", begins with a letter or "_", has at most 32 characters, is no
// word Stata keeps for itself and no earlier variable has it; otherwise one made from
// it that is. Empty for dropped variables.
OneBased<std::string> stata_names(const RunTables& tables);

// "variable 3 (age)", as the notes name a variable.
std::string variable_place(const RunTables& tables, int variable);

}  // namespace kelvanto
