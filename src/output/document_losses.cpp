/*
 * Finds the places in data lines that the free format reads otherwise than they were meant, and
 * tallies them by kind. LineLossCheck takes a line byte by byte and keeps its state in members, so
 * a word or number may be split between two pieces; start_line must come before the first piece
 * and end_line after the last. Tallies of separate runs of lines are joined by add_later_tally,
 * and put_losses turns the result into notes.
 */
#include "output/document_losses.h"

namespace kelvanto {
namespace {

// The order matters: is_word_class tests the range from DIGIT to LETTER, so the classes that make
// up a word must stay together.
enum ByteClass : unsigned char { OTHER, DIGIT, POINT, MINUS, PLUS, LETTER, COMMA, BLANK, QUOTE };

constexpr ByteClass byte_class(unsigned char ch) {
  if (ch >= '0' && ch <= '9') return DIGIT;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return LETTER;
  switch (ch) {
    case '.':
      return POINT;
    case '-':
      return MINUS;
    case '+':
      return PLUS;
    case ',':
      return COMMA;
    case ' ':
    case '\t':
      return BLANK;
    case '"':
    case '\'':
      return QUOTE;
    default:
      return OTHER;
  }
}

bool is_word_class(ByteClass cls) { return cls >= DIGIT && cls <= LETTER; }

// Counts one place of a kind; the first keeps its line.
bool count_place(LossTally& tally, DataLossKind kind, std::int64_t line) {
  LossTally::Kind& found = tally.kinds[kind];
  const bool first = found.count++ == 0;
  if (first) found.first_line = line;
  return first;
}

}  // namespace

void add_later_tally(LossTally& earlier, const LossTally& later, std::int64_t lines_before) {
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
    LossTally::Kind& into = earlier.kinds[kind];
    const LossTally::Kind& from = later.kinds[kind];
    if (from.count == 0) continue;
    if (into.count == 0) {
      into.first_line = from.first_line + lines_before;
      into.first = from.first;
    }
    into.count += from.count;
  }
}

void put_losses(const LossTally& tally, std::array<LossNote, DATA_LOSS_KINDS>& notes) {
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
    const LossTally::Kind& found = tally.kinds[kind];
    LossNote& note = notes[kind];
    note.count = found.count;
    note.first_line = found.count > 0 ? found.first_line : 0;
    note.first = std::string(found.first.bytes.data(), found.first.length) + (found.first.cut ? "..." : "");
  }
}

void LineLossCheck::start_line(std::int64_t line_number) {
  *this = LineLossCheck{};
  // Set after the reset, which clears the line number with everything else.
  line_ = line_number;
}

void LineLossCheck::take(std::string_view piece, LossTally& tally) {
  for (const char ch : piece) {
    const ByteClass cls = byte_class(static_cast<unsigned char>(ch));
    // A whole number that began with 0 ends at the first byte that is no digit; a point
    // makes it no whole number.
    if (leading_zero_ > 0) {
      if (cls == DIGIT) {
        leading_zero_ = 2;
      } else {
        // This must run before the word is closed below: in "007," the comma ends both, and
        // end_word needs the flag that found sets.
        if (leading_zero_ == 2 && cls != POINT) found(tally, LEADING_ZERO);
        leading_zero_ = 0;
      }
    } else if (ch == '0' && !after_token_) {
      // A zero after a digit, point or minus does not count as a beginning, so "10", "1.05" and
      // "-05" are not reported.
      leading_zero_ = 1;
    }
    if (cls == LETTER) {
      // after_digit_ still describes the previous byte here; it is updated only further down. In
      // "12x4" the x sets this flag and the 4 marks the word.
      letters_after_digit_ = letters_after_digit_ || after_digit_;
    } else {
      if (letters_after_digit_ && (cls == DIGIT || cls == MINUS || cls == PLUS)) word_letter_ = true;
      letters_after_digit_ = false;
    }
    // Read before the next line replaces it: in "10-20" the minus sets the flag and the 2 uses it.
    if (cls == DIGIT && minus_after_digit_) word_minus_ = true;
    minus_after_digit_ = cls == MINUS && after_digit_;
    if (cls == COMMA) {
      // Blanks leave comma_open_ as it is, so "2, ,4" counts, while a single comma at the line's
      // end does not.
      if (comma_open_) empty_field_ = true;
      comma_open_ = true;
    } else if (cls != BLANK) {
      comma_open_ = false;
    }
    if (cls == QUOTE) quote_ = true;
    after_digit_ = cls == DIGIT;
    after_token_ = cls == DIGIT || cls == POINT || cls == MINUS;

    if (is_word_class(cls)) {
      if (!word_open_) {
        word_open_ = true;
        word_.length = 0;
        word_.cut = false;
      }
      if (word_.length < word_.bytes.size())
        word_.bytes[word_.length++] = ch;
      else
        word_.cut = true;
    } else if (word_open_) {
      end_word(tally);
    }
  }
}

void LineLossCheck::end_line(LossTally& tally) {
  // The line's end closes a number as a separator would, again before the word.
  if (leading_zero_ == 2) found(tally, LEADING_ZERO);
  leading_zero_ = 0;
  if (word_open_) end_word(tally);
  if (empty_field_) count_place(tally, EMPTY_FIELD, line_);
  if (quote_) count_place(tally, QUOTES, line_);
}

void LineLossCheck::found(LossTally& tally, DataLossKind kind) {
  // The word may still go on, so only a flag is kept here and end_word copies the text.
  if (count_place(tally, kind, line_) && kind == LEADING_ZERO) word_leading_zero_first_ = true;
}

void LineLossCheck::end_word(LossTally& tally) {
  // However many joins a word has, it counts once for each kind: "2024-03-16" is one place.
  if (word_letter_ && count_place(tally, JOINED_BY_LETTER, line_))
    tally.kinds[JOINED_BY_LETTER].first = word_;
  if (word_minus_ && count_place(tally, JOINED_BY_MINUS, line_)) tally.kinds[JOINED_BY_MINUS].first = word_;
  if (word_leading_zero_first_) tally.kinds[LEADING_ZERO].first = word_;
  word_open_ = word_letter_ = word_minus_ = word_leading_zero_first_ = false;
}

void check_line_losses(std::string_view line, std::int64_t line_number, LossTally& tally) {
  LineLossCheck check;
  check.start_line(line_number);
  check.take(line, tally);
  check.end_line(tally);
}

}  // namespace kelvanto
