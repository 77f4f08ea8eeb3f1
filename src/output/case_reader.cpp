#include "output/case_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/run_errors.h"
#include "output/value_scan.h"

namespace kelvanto {
namespace {

enum CharClass : unsigned char { OTHER = 0, DIGIT, POINT, MINUS, BLANK, CARET };

// The class of every byte, from value_chars, so that the scan looks each character up
// once instead of searching the string.
constexpr std::array<CharClass, 256> make_class_table() {
  std::array<CharClass, 256> table{};
  for (std::size_t position = 1; position <= value_chars.size(); ++position) {
    const auto ch = static_cast<unsigned char>(value_chars[position - 1]);
    if (position <= 10)
      table[ch] = DIGIT;
    else if (position == 11)
      table[ch] = POINT;
    else if (position == 12)
      table[ch] = MINUS;
    else if (position == 13)
      table[ch] = BLANK;
    else
      table[ch] = CARET;
  }
  return table;
}
constexpr std::array<CharClass, 256> char_class = make_class_table();

// The value a token spells: an optional minus, digits and at most one point. A token
// without digits ("-", "-.") is 0; zero is never negative.
double token_value(const char* text, int length) {
  double value = 0;
  const bool has_digit = std::any_of(text, text + length, [](char ch) { return ch >= '0' && ch <= '9'; });
#if defined(__cpp_lib_to_chars)
  if (has_digit) {
    const std::from_chars_result result =
        std::from_chars(text, text + length, value, std::chars_format::fixed);
    // A token of more than about 308 digits is beyond a double: it reads as infinity
    // (or 0 for the smallest fractions), as the library's conversion gives it, not as 0.
    if (result.ec == std::errc::result_out_of_range)
      value = std::strtod(std::string(text, length).c_str(), nullptr);
  }
#else
  // A standard library without from_chars for doubles (the web page's) reads the token
  // with strtod, which gives what from_chars gives for these tokens, and the same as the
  // branch above for one beyond a double's range.
  if (has_digit) {
    char short_token[64];
    std::string long_token;
    const char* terminated = short_token;
    if (length < static_cast<int>(sizeof short_token)) {
      std::memcpy(short_token, text, static_cast<std::size_t>(length));
      short_token[length] = '\0';
    } else {
      long_token.assign(text, static_cast<std::size_t>(length));
      terminated = long_token.c_str();
    }
    value = std::strtod(terminated, nullptr);
  }
#endif
  if (value == 0) value = 0;
  return value;
}

// The number of digits from column on (up to the line's end). Runs of digits are
// measured eight characters at a time where the line has them: a token's length then
// costs no branch per character.
[[gnu::always_inline]] inline int leading_digits(const char* line, int line_length, int column) {
  int count = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    while (column + count + 7 <= line_length) {
      std::uint64_t word;
      std::memcpy(&word, line + column + count - 1, sizeof word);
      // A byte is a digit when it is at least '0' and not above '9'; bytes with the
      // high bit set are not.
      const std::uint64_t low7 = word & ~high;
      const std::uint64_t digit = (low7 + 0x50 * ones) & ~(low7 + 0x46 * ones) & ~word & high;
      const std::uint64_t other = ~digit & high;
      if (other != 0) return count + std::countr_zero(other) / 8;
      count += 8;
    }
  }
  while (column + count <= line_length &&
         char_class[static_cast<unsigned char>(line[column + count - 1])] == DIGIT)
    ++count;
  return count;
}

// The end of a token whose rest (from column, just after its first character) ends
// within the next eight characters: the digits and the one point allowed are found in
// one word, so that no character is looked at twice. On success column is the column
// that ended the token and point is set; false leaves both as they were.
[[gnu::always_inline]] inline bool short_token_end(const char* line, int line_length, int first, int& column,
                                                   int& point) {
  if constexpr (std::endian::native == std::endian::little) {
    if (column + 7 > line_length) return false;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, line + column - 1, sizeof word);
    const std::uint64_t low7 = word & ~high;
    const std::uint64_t digit = (low7 + 0x50 * ones) & ~(low7 + 0x46 * ones) & ~word & high;
    std::uint64_t other = ~digit & high;
    if (other == 0) return false;
    const std::uint64_t first_other = other & (~other + 1);
    // Below the first non-digit every byte is a digit, so the zero-byte test is exact
    // for that byte: is it the point?
    const std::uint64_t points = word ^ (ones * '.');
    const std::uint64_t point_bytes = (points - ones) & ~points & high;
    if (point == 0 && (point_bytes & first_other) != 0) {
      const int point_column = column + std::countr_zero(first_other) / 8;
      other &= other - 1;  // the token goes on after its point
      if (other == 0) return false;
      point = point_column - first + 1;
    }
    column += std::countr_zero(other) / 8;
    return true;
  }
  return false;
}

// The next token from column start, with its shape figures but without its value;
// point is the position of the point within the token (0 when it has none). The scan
// passes over separators, then takes a first character (digit, point or minus) and the
// digits and the one point that may follow it. reached becomes the column that ended
// the token, or one past the line's end.
[[gnu::always_inline]] inline ScannedValue scan_token(const char* line, int line_length, int start,
                                                      int& reached, int& point) {
  ScannedValue scanned;
  point = 0;
  int column = start;
  for (;;) {
    if (column > line_length) {
      scanned.absent = true;
      reached = column;
      return scanned;
    }
    const CharClass cls = char_class[static_cast<unsigned char>(line[column - 1])];
    if (cls == OTHER || cls == BLANK) {
      ++column;
      continue;
    }
    if (cls == CARET) {
      scanned.missing = true;
      reached = column + 1;
      return scanned;
    }
    if (cls == POINT) point = 1;
    break;
  }
  const int first = column;
  ++column;
  if (!short_token_end(line, line_length, first, column, point)) {
    for (;;) {
      column += leading_digits(line, line_length, column);
      if (column > line_length) break;
      if (char_class[static_cast<unsigned char>(line[column - 1])] != POINT || point != 0)
        break;  // a minus, a second point, a caret or a separator ends the token
      point = column - first + 1;
      ++column;
    }
  }
  reached = column;
  const int length = column - first;
  scanned.length = length;
  scanned.token_column = first;
  if (point == 0) {
    scanned.int_part = length;
  } else if (length > 1) {  // a lone point is 0, with no shape figures
    scanned.int_part = point - 1;
    scanned.decimals = length - point;
  }
  return scanned;
}

// Whether a value or a caret stands from column on.
bool value_follows(const char* line, int line_length, int column) {
  for (; column <= line_length; ++column) {
    const CharClass cls = char_class[static_cast<unsigned char>(line[column - 1])];
    if (cls != OTHER && cls != BLANK) return true;
  }
  return false;
}

// Raises the maxima of variable i with a token's figures.
[[gnu::always_inline]] inline void measure(int i, const ScannedValue& scanned, PerVariable& max_width,
                                           PerVariable& max_decimals, PerVariable& max_int_part) {
  max_width[i] = std::max(max_width[i], scanned.length);
  max_decimals[i] = std::max(max_decimals[i], scanned.decimals);
  max_int_part[i] = std::max(max_int_part[i], scanned.int_part);
  // Room for the longest integer part, the point and the most decimals together.
  if (max_decimals[i] > 0) max_width[i] = std::max(max_width[i], max_int_part[i] + max_decimals[i] + 1);
}

// The tables a record keeps, one entry a variable; those the pass does not keep are
// empty, so that a document of millions of variables does not pay for them.
void size_record(CaseRecord& record, int variable_count) {
  const int values = record.keep_values ? variable_count : 0;
  const int tokens = record.keep_tokens ? variable_count : 0;
  if (record.case_missing.size() == variable_count && record.case_values.size() == values &&
      record.case_tokens.size() == tokens)
    return;
  record.case_values.assign(values, 0);
  record.case_missing.assign(variable_count, false);
  record.case_tokens.assign(tokens, TokenSpan{});
}

// The variables from i on are missing: the line holds no value for them.
void mark_absent(CaseRecord& record, int i, int variable_count) {
  for (; i <= variable_count; ++i) {
    if (record.keep_values) record.case_values[i] = 0;
    record.case_missing[i] = true;
    if (record.keep_tokens) record.case_tokens[i] = TokenSpan{};
  }
}

// A line that fits the read buffer, scanned where it stands.
void read_whole_case(std::string_view text, int variable_count, CaseRecord& record, PerVariable& max_width,
                     PerVariable& max_decimals, PerVariable& max_int_part) {
  const char* const line = text.data();
  const int line_length = static_cast<int>(text.size());
  record.text = line;
  int column = 1;
  int i = 1;
  for (; i <= variable_count; ++i) {
    int point = 0;
    const ScannedValue scanned = scan_token(line, line_length, column, column, point);
    if (scanned.absent) break;
    record.case_missing[i] = scanned.missing;
    double value = 0;
    TokenSpan span;
    if (!scanned.missing) {
      measure(i, scanned, max_width, max_decimals, max_int_part);
      if (record.keep_values && scanned.length > 0 && !(scanned.length == 1 && point != 0))
        value = token_value(line + scanned.token_column - 1, scanned.length);
      span = TokenSpan{scanned.token_column, scanned.length};
    }
    if (record.keep_tokens) record.case_tokens[i] = span;
    if (record.keep_values) record.case_values[i] = value;
  }
  record.values_found = i - 1;
  mark_absent(record, i, variable_count);
  record.has_extra_value = i > variable_count && value_follows(line, line_length, column);
}

// A line longer than the read buffer, scanned as its pieces come by the rules of a
// whole line: a token is a first character (digit, point or minus) and the digits and
// one point that follow it; a caret stands for a missing value. Each piece is
// classified into masks, 64 bytes to a word, and the words are walked a bit at a time
// from one start or end of a token to the next; a token that reaches the end of a
// piece is carried into the next one, however long it grows. The tokens are gathered
// (when the pass keeps them) and nothing else is held but the masks of one piece.
class PieceScanner {
 public:
  PieceScanner(int variable_count, CaseRecord& record, PerVariable& max_width, PerVariable& max_decimals,
               PerVariable& max_int_part)
      : variable_count_(variable_count),
        record_(record),
        keep_tokens_(record.keep_tokens),
        keep_values_(record.keep_values),
        // The tables are sized for variable_count already and do not move while the
        // line is read: a value costs no reload of where they stand.
        values_(record.case_values.items.data()),
        tokens_(record.case_tokens.items.data()),
        max_width_(max_width.items.data()),
        max_decimals_(max_decimals.items.data()),
        max_int_part_(max_int_part.items.data()),
        kernel_(best_kernel()) {
    record_.gathered.clear();
  }

  // Takes the next piece (last: the line ends with it); false once nothing further of
  // the line can matter.
  bool take(std::string_view piece, bool last) {
    const std::size_t size = piece.size();
    const std::size_t words = (size + 63) / 64;
    if (record_.piece_masks.size() < words) record_.piece_masks.resize(words);
    const ClassMasks* const masks = record_.piece_masks.data();
    classify(kernel_, piece.data(), size, record_.piece_masks.data());
    piece_ = piece.data();
    part_begin_ = 0;
    // A token carried from the pieces before goes on from the first byte.
    if (in_token_) token_base_ = -static_cast<std::ptrdiff_t>(length_);
    std::uint64_t carry = in_token_ ? 1 : 0;
    for (std::size_t w = 0; w < words; ++w) {
      const ClassMasks& m = masks[w];
      const std::size_t base = w * 64;
      const std::size_t count = std::min<std::size_t>(64, size - base);
      const std::uint64_t valid = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
      const std::uint64_t rest = m.digits | m.points;
      const std::uint64_t token = rest | m.minus;
      // Bit k: byte k - 1 belongs to a token. A token starts at a minus, or at a digit
      // or point after no token byte; a caret is a value of its own. A token ends at the
      // first byte after it that is no digit or point (a second point is found apart).
      const std::uint64_t after_token = (token << 1) | carry;
      carry = token >> 63;
      std::uint64_t starts = (rest & ~after_token) | m.minus | m.carets;
      std::uint64_t ends = after_token & ~rest & valid;
      unsigned from = 0;  // the open token's points are looked for from here on
      for (;;) {
        if (in_token_) {
          const unsigned stop = ends != 0 ? static_cast<unsigned>(std::countr_zero(ends)) : 64;
          std::uint64_t points = from < 64 ? m.points & (~std::uint64_t{0} << from) : 0;
          if (stop < 64) points &= (std::uint64_t{1} << stop) - 1;
          if (points != 0 && !take_points(points, base)) return false;
          if (ends == 0) break;  // the token goes on in the next word
          ends &= ends - 1;
          end_token(base + stop);
        }
        if (starts == 0) break;
        const unsigned q = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        if (i_ > variable_count_) {
          record_.has_extra_value = true;
          return false;
        }
        if ((m.carets >> q) & 1) {
          record_.case_missing[i_] = true;
          if (keep_tokens_) tokens_[i_ - 1] = TokenSpan{};
          if (keep_values_) values_[i_ - 1] = 0;
          ++i_;
          continue;
        }
        if (ends != 0) {
          // The token ends within the word, as most do: it is measured here, with no
          // branch on its shape.
          const unsigned stop = static_cast<unsigned>(std::countr_zero(ends));
          const std::uint64_t points = m.points & (~std::uint64_t{0} << q) & ((std::uint64_t{1} << stop) - 1);
          if ((points & (points - 1)) == 0) {
            ends &= ends - 1;
            const int length = static_cast<int>(stop - q);
            const int point = points != 0 ? std::countr_zero(points) - static_cast<int>(q) + 1 : 0;
            token_start_ = record_.gathered.size();
            if (keep_tokens_) record_.gathered.append(piece_ + base + q, static_cast<std::size_t>(length));
            put_value(length, point);
            continue;
          }
        }
        start_token(base + q, (m.points >> q) & 1);
        from = q + 1;
      }
    }
    if (in_token_) {
      if (last) {
        end_token(size);
      } else {
        length_ = token_length(size);
        gather(size);
      }
    }
    return true;
  }

  void finish() {
    record_.values_found = i_ - 1;
    mark_absent(record_, i_, variable_count_);
    // The tokens' bytes may be read a word at a time.
    record_.gathered.append(PIECE_SLACK, ' ');
    record_.text = record_.gathered.data();
  }

 private:
  // The points of the open token's bytes, lowest first: the first gives the token its
  // point, a second ends the token and starts the next.
  bool take_points(std::uint64_t points, std::size_t base) {
    for (; points != 0; points &= points - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(points));
      if (point_ == 0) {
        point_ = token_length(at) + 1;
        continue;
      }
      end_token(at);
      if (i_ > variable_count_) {
        record_.has_extra_value = true;
        return false;
      }
      start_token(at, true);
    }
    return true;
  }

  void start_token(std::size_t at, bool point) {
    in_token_ = true;
    token_base_ = static_cast<std::ptrdiff_t>(at);
    part_begin_ = at;
    point_ = point ? 1 : 0;
    token_start_ = record_.gathered.size();
  }

  // The characters of the open token before the byte at of this piece.
  int token_length(std::size_t at) const {
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(at) - token_base_;
    if (length > INT_MAX - 1) throw FatalError("a value of the document is too long to be read (over 2 GiB)");
    return static_cast<int>(length);
  }

  // Keeps the open token's bytes of this piece, up to the byte at.
  void gather(std::size_t at) {
    if (keep_tokens_) record_.gathered.append(piece_ + part_begin_, at - part_begin_);
  }

  void end_token(std::size_t at) {
    in_token_ = false;
    length_ = token_length(at);
    gather(at);
    put_value(length_, point_);
  }

  // The value of variable i_: a token of length characters, gathered from token_start_
  // when the pass keeps the tokens, whose point is its character point (0: none).
  [[gnu::always_inline]] void put_value(int length, int point) {
    const bool has_point = point != 0;
    // A lone point has neither: it is 0.
    const int int_part = has_point ? point - 1 : length;
    const int decimals = has_point ? length - point : 0;
    // The maxima, as measure() raises them, without a branch: whether a variable has
    // decimals so far follows no pattern from one variable to the next.
    const std::size_t k = static_cast<std::size_t>(i_ - 1);
    const int places = std::max(max_decimals_[k], decimals);
    const int before_point = std::max(max_int_part_[k], int_part);
    const int with_point = places > 0 ? before_point + places + 1 : 0;
    max_decimals_[k] = places;
    max_int_part_[k] = before_point;
    max_width_[k] = std::max({max_width_[k], length, with_point});
    double value = 0;
    if (keep_tokens_) {
      const char* const token = record_.gathered.data() + token_start_;
      if (keep_values_ && !(length == 1 && has_point)) value = token_value(token, length);
      tokens_[k] = TokenSpan{static_cast<int>(token_start_) + 1, length};
    }
    if (keep_values_) values_[k] = value;
    record_.case_missing[i_] = false;
    ++i_;
  }

  int variable_count_;
  CaseRecord& record_;
  bool keep_tokens_;
  bool keep_values_;
  double* values_;
  TokenSpan* tokens_;
  int* max_width_;
  int* max_decimals_;
  int* max_int_part_;
  ClassifyKernel kernel_;
  int i_ = 1;  // the variable whose value comes next
  const char* piece_ = nullptr;
  // The open token: its length before this piece, its point's place in it (0: none),
  // where its first byte stands relative to this piece (before it for a carried
  // token), where its bytes in this piece begin, and where its gathered text begins.
  bool in_token_ = false;
  int length_ = 0;
  int point_ = 0;
  std::ptrdiff_t token_base_ = 0;
  std::size_t part_begin_ = 0;
  std::size_t token_start_ = 0;
};

}  // namespace

ScannedValue scan_value(std::string_view line, int start, int& reached) {
  int point = 0;
  ScannedValue scanned = scan_token(line.data(), static_cast<int>(line.size()), start, reached, point);
  if (scanned.length > 0 && !(scanned.length == 1 && point != 0))
    scanned.value = token_value(line.data() + scanned.token_column - 1, scanned.length);
  return scanned;
}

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
  PieceScanner scanner(variable_count, record, max_width, max_decimals, max_int_part);
  for (;;) {
    if (!scanner.take(piece.text, piece.last)) break;
    if (piece.last) break;
    piece = document.next_piece();
  }
  skip_rest_of_line(document, piece);
  scanner.finish();
  return true;
}

}  // namespace kelvanto
