#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "base/one_based.h"
#include "output/conversion_rules.h"
#include "output/value_scan.h"
#include "platform/file_services.h"

namespace kelvanto {

using PerVariable = OneBased<int>;

// Where a value's token stands among the case's characters.
struct TokenSpan {
  int column = 0;  // 0: no token (the value is 0 or missing)
  int length = 0;
};

// One case as read from a data line: its values as the spans of their tokens, from
// which they are written digit for digit.
struct CaseRecord {
  OneBased<bool> case_missing;
  OneBased<TokenSpan> case_tokens;
  // How many variables the line gave a value or a caret; the rest are missing.
  int values_found = 0;
  // The line holds a value or a caret after the last variable's.
  bool has_extra_value = false;
  // False for a pass that uses only the maxima: case_tokens is then empty, so that a
  // document of millions of variables does not pay for it, and a line that comes in
  // pieces keeps no token text.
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
