#include "output/case_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>

#include "base/run_errors.h"
#include "output/conversion_rules.h"
#include "output/piece_scanner.h"
#include "output/value_scan.h"

namespace kelvanto {
namespace {

// Raises a variable's maxima with a token's shape.
inline void measure(const TokenShape& shape, int& max_width, int& max_decimals, int& max_int_part) {
  FieldMaxima maxima{max_width, max_int_part, max_decimals};
  widen(maxima, shape);
  max_width = maxima.width;
  max_decimals = maxima.decimals;
  max_int_part = maxima.int_part;
}

// The tables a record keeps, one entry a variable; those the pass does not keep are
// empty, so that a document of millions of variables does not pay for them.
void size_record(CaseRecord& record, int variable_count) {
  const int tokens = record.keep_tokens ? variable_count : 0;
  if (record.case_missing.size() == variable_count && record.case_tokens.size() == tokens) return;
  record.case_missing.assign(variable_count, false);
  record.case_tokens.assign(tokens, TokenSpan{});
}

// The variables from i on are missing: the line holds no value for them.
void mark_absent(CaseRecord& record, int i, int variable_count) {
  for (; i <= variable_count; ++i) {
    record.case_missing[i] = true;
    if (record.keep_tokens) record.case_tokens[i] = TokenSpan{};
  }
}

// A line that fits the read buffer, scanned where it stands.
void read_whole_case(std::string_view line, int variable_count, CaseRecord& record, PerVariable& max_width,
                     PerVariable& max_decimals, PerVariable& max_int_part) {
  record.text = line.data();
  std::size_t at = 0;
  int i = 1;
  for (; i <= variable_count; ++i) {
    const LineValue value = next_value(line, at);
    if (!value.found) break;
    at = value.end;
    record.case_missing[i] = value.missing;
    TokenSpan span;
    if (!value.missing) {
      measure(value.shape, max_width[i], max_decimals[i], max_int_part[i]);
      span = TokenSpan{static_cast<int>(value.begin) + 1, value.shape.length};
    }
    if (record.keep_tokens) record.case_tokens[i] = span;
  }
  record.values_found = i - 1;
  mark_absent(record, i, variable_count);
  record.has_extra_value = i > variable_count && next_value(line, at).found;
}

// What the scan of a line in pieces keeps: the maxima of its values, and with the
// tokens their bytes, gathered, so that the record can give each token's text.
template <bool KeepTokens>
struct PieceRecorder {
  CaseRecord& record;
  int* max_width;
  int* max_decimals;
  int* max_int_part;
  std::size_t token_start = 0;  // where the open token's gathered bytes begin

  void part(const char* bytes, std::size_t count) {
    if constexpr (KeepTokens) record.gathered.append(bytes, count);
  }
  [[gnu::always_inline]] void value(int i, const TokenShape& shape) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    measure(shape, max_width[k], max_decimals[k], max_int_part[k]);
    if constexpr (KeepTokens) {
      record.case_tokens.items[k] = TokenSpan{static_cast<int>(token_start) + 1, shape.length};
      token_start = record.gathered.size();
    }
  }
  void missing(int i) {
    if constexpr (KeepTokens) record.case_tokens.items[static_cast<std::size_t>(i - 1)] = TokenSpan{};
  }
};

template <bool KeepTokens>
void read_case_in_pieces(DocumentFile& document, const LinePiece& piece, int variable_count,
                         CaseRecord& record, PerVariable& max_width, PerVariable& max_decimals,
                         PerVariable& max_int_part) {
  record.gathered.clear();
  // The tables are sized for variable_count already and do not move while the line is
  // read: a value costs no reload of where they stand.
  PieceRecorder<KeepTokens> recorder{record, max_width.items.data(), max_decimals.items.data(),
                                     max_int_part.items.data()};
  PieceScanner<PieceRecorder<KeepTokens>> scanner(variable_count, record, recorder);
  scan_pieces(document, piece, scanner);
  mark_absent(record, record.values_found + 1, variable_count);
  // The tokens' bytes may be read a word at a time.
  record.gathered.append(PIECE_SLACK, ' ');
  record.text = record.gathered.data();
}

}  // namespace

bool read_case(DocumentFile& document, int variable_count, CaseRecord& record, PerVariable& max_width,
               PerVariable& max_decimals, PerVariable& max_int_part) {
  LinePiece piece;
  if (!document.start_line(piece)) return false;
  size_record(record, variable_count);
  max_width.grow_to(variable_count, 0);
  max_decimals.grow_to(variable_count, 0);
  max_int_part.grow_to(variable_count, 0);
  record.has_extra_value = false;
  if (piece.last) {
    read_whole_case(piece.text, variable_count, record, max_width, max_decimals, max_int_part);
    return true;
  }
  if (record.keep_tokens)
    read_case_in_pieces<true>(document, piece, variable_count, record, max_width, max_decimals, max_int_part);
  else
    read_case_in_pieces<false>(document, piece, variable_count, record, max_width, max_decimals,
                               max_int_part);
  return true;
}

}  // namespace kelvanto
