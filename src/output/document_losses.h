#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_text.h"
#include "base/tables.h"

namespace kelvanto {

// What the free format of the data lines reads otherwise than a spreadsheet or a
// survey tool meant it. The values are read as they always are; these rules only find
// the places, so that the user is told. A data line is looked at whole, the values
// after the last variable's included:
// - EMPTY_FIELD: two commas with only blanks or tabs between them ("2,,4"): the empty
//   field is no value, so the values after it go to the next variables. Counted by
//   lines.
// - JOINED_BY_LETTER: a digit, then one or more letters (A to Z, a to z), then a digit
//   or a sign, with nothing between ("3.5e3", "12x4", "1e-3"): read as several values.
//   Counted by words (below).
// - JOINED_BY_MINUS: a digit directly followed by a minus and a digit ("2024-03-16",
//   "10-20"): read as a value and negative values. Counted by words.
// - QUOTES: the line holds a quote or an apostrophe, which separate values like blanks.
//   Counted by lines.
// - LEADING_ZERO: a whole number of two or more digits that begins with 0 ("01234",
//   "00"): a token of the value scan whose first character is 0, with a digit after it
//   and no point. It is written without its leading zeros. Counted by tokens.
// A word is a run of digits, letters, points, minus and plus signs; the note shows the
// word of the first place of a kind, cut to SHOWN_LENGTH bytes.

// The first place of a kind as a note shows it, in a buffer of its own, so that a
// tally is made without allocating.
struct ShownWord {
  std::array<char, SHOWN_LENGTH> bytes{};
  std::size_t length = 0;
  bool cut = false;  // the word goes on past the bytes kept
};

// The losses found in a run of lines: for each kind, how many, the line of the first
// (counted as the lines were numbered when they were looked at) and its word.
struct LossTally {
  struct Kind {
    std::int64_t count = 0;
    std::int64_t first_line = 0;
    ShownWord first;
  };
  std::array<Kind, DATA_LOSS_KINDS> kinds{};
};

// Adds the tally of lines that come after those of `earlier`: its line numbers are
// counted from the line after lines_before, so that a first place stays the first by
// line.
void add_later_tally(LossTally& earlier, const LossTally& later, std::int64_t lines_before);

// The tally as the run's notes keep it.
void put_losses(const LossTally& tally, std::array<LossNote, DATA_LOSS_KINDS>& notes);

// The rules above, one byte at a time, for a line that may come in pieces.
class LineLossCheck {
 public:
  void start_line(std::int64_t line_number);
  // The next bytes of the line; the places found in them go to tally.
  void take(std::string_view piece, LossTally& tally);
  void end_line(LossTally& tally);

 private:
  void end_word(LossTally& tally);
  void found(LossTally& tally, DataLossKind kind);

  std::int64_t line_ = 0;
  // Of the line: an empty field, a quote.
  bool empty_field_ = false;
  bool quote_ = false;
  // The byte before: a digit, a minus after a digit, a letter of letters after a digit,
  // a token character (digit, point, minus).
  bool after_digit_ = false;
  bool minus_after_digit_ = false;
  bool letters_after_digit_ = false;
  bool after_token_ = false;
  // Since the last comma only blanks or tabs have come.
  bool comma_open_ = false;
  // The token began with 0 (1), and a digit followed it (2).
  int leading_zero_ = 0;
  // The word being read: its bytes (as many as are shown) and what it was found to be.
  ShownWord word_;
  bool word_open_ = false;
  bool word_letter_ = false;
  bool word_minus_ = false;
  bool word_leading_zero_first_ = false;  // a leading zero in it is its kind's first
};

// Checks one whole line (its bytes without the line feed) and adds what it lost to tally.
void check_line_losses(std::string_view line, std::int64_t line_number, LossTally& tally);

}  // namespace kelvanto
