#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "base/one_based.h"
#include "output/value_scan.h"
#include "platform/file_services.h"

namespace kelvanto {

// The characters a value is made of; a character's class is its position here (1 to
// 10 the digits, 11 the point, 12 the minus, 13 the blank, 14 the caret). Any other
// character has no class and only separates values.
inline constexpr std::string_view value_chars = "1234567890.- ^";

using PerVariable = OneBased<int>;

// What one call of scan_value found.
struct ScannedValue {
  double value = 0;      // 0 when no number was converted
  int length = 0;        // L: characters of the token, sign and point included
  int int_part = 0;      // characters before the point, the sign included
  int decimals = 0;      // characters after the point
  bool missing = false;  // a caret stood in place of a value
  bool absent = false;   // the line ended before any value
  // The token's first column in the line (0 when no token was found); its characters
  // are columns token_column to token_column + length - 1.
  int token_column = 0;
};

// Scans line from column start for the next value; reached is set to the column at
// which the scan stopped, the start of the next scan (one past the line's end when the
// scan reached it). A start beyond the line's end finds the value absent. The passes do
// not call it: it is the one-value-at-a-time reading by the same rules, kept for the
// tests, fuzzers and benchmarks that check the passes' scans against it.
ScannedValue scan_value(std::string_view line, int start, int& reached);

// Where a value's token stands among the case's characters.
struct TokenSpan {
  int column = 0;  // 0: no token (the value is 0 or missing)
  int length = 0;
};

// One case as read from a data line. The values are kept as numbers and, for writing
// them digit for digit, as the spans of their tokens.
struct CaseRecord {
  OneBased<double> case_values;
  OneBased<bool> case_missing;
  OneBased<TokenSpan> case_tokens;
  // How many variables the line gave a value or a caret; the rest are missing.
  int values_found = 0;
  // The line holds a value or a caret after the last variable's.
  bool has_extra_value = false;
  // False for a pass that uses only the tokens and the maxima: the values are then not
  // converted and case_values is empty, which saves most of the time of a case and its
  // memory. Both passes read so; the converted values serve the tests as a reference.
  // A record that keeps values keeps the tokens too.
  bool keep_values = true;
  // False for a pass that uses only the maxima: case_tokens is empty too, and a line
  // that comes in pieces keeps no token text.
  bool keep_tokens = true;

  std::string_view token_text(int variable) const {
    const TokenSpan& span = case_tokens[variable];
    if (span.column == 0) return {};
    return {text + span.column - 1, static_cast<std::size_t>(span.length)};
  }
  // Where the tokens stand: the document's read buffer, or the tokens gathered from a
  // line that came in pieces. PIECE_SLACK bytes after a token may be read.
  const char* text = nullptr;
  std::string gathered;
  // The classes of the bytes of one piece of such a line, kept from line to line so
  // that reading a long line allocates nothing once the first has been read.
  std::vector<ClassMasks> piece_masks;
};

// Reads the next data line into record, one value per variable 1 to variable_count,
// and raises the three running maxima. A line of any length is read without being
// held: the values of a long line are scanned piece by piece. Variables the line does
// not reach are missing. Returns whether a line was read, as every reader of lines
// does: false when the document has no further line, and the record and the maxima are
// then left as they were.
bool read_case(DocumentFile& document, int variable_count, CaseRecord& record, PerVariable& max_width,
               PerVariable& max_decimals, PerVariable& max_int_part);

}  // namespace kelvanto
