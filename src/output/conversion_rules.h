#pragma once

// The rules of the conversion, in plain code, one character at a time: what a token of
// a data line is, how the tokens of a variable widen its field, what text a value has
// in a whole-number and in a fixed-point field, and whether a token fits a field. The
// passes' fast paths (masks of 64 bytes, word-wide stores) find the same results in
// bulk; they take from here what they do not take themselves, and the tests, fuzzers
// and benchmarks check them against these rules.

#include <cstddef>
#include <string_view>

namespace kelvanto {

// The characters a value is made of; a character's class is its position here (1 to
// 10 the digits, 11 the point, 12 the minus, 13 the blank, 14 the caret). Any other
// character has no class and, like the blank, only separates values.
inline constexpr std::string_view value_chars = "1234567890.- ^";

// What a character is to the scan: part of a token (a digit, the point, the minus), a
// caret (a missing value), or a separator (the blank and every character without a
// class: letters, comma, tab, plus sign, quotes, bytes above 127 ...).
enum class CharKind : unsigned char { separator, digit, point, minus, caret };

constexpr CharKind char_kind(char ch) {
  if (ch >= '0' && ch <= '9') return CharKind::digit;
  if (ch == '.') return CharKind::point;
  if (ch == '-') return CharKind::minus;
  if (ch == '^') return CharKind::caret;
  return CharKind::separator;
}

// The shape of a token: its length (the minus and the point included), its integer part
// (the characters before the point, the minus included; the whole length for a token
// without a point) and its decimals (the characters after the point). A lone point has
// length 1 and neither integer part nor decimals: it is the value 0.
//   "25" -> 2, 2, 0    "-3.75" -> 5, 2, 2    ".5" -> 2, 0, 1    "7." -> 2, 1, 0    "." -> 1, 0, 0
struct TokenShape {
  int length = 0;
  int int_part = 0;
  int decimals = 0;
};

// The shape of a token's text, as the scan found the token.
TokenShape token_shape(std::string_view token);

// The next value of a line from byte `from` on.
//
// A token is a first character (a digit, the point or the minus) followed by digits and
// at most one point; the scan passes over separators before it. The token ends at the
// first character that cannot go on with it: a separator, a caret, a minus, or a second
// point; that character is left for the next value (a minus or a point starts the next
// token). A caret where a value would start is a missing value of its own.
//   "12,5;7"  -> 12 | 5 | 7          "12-5"  -> 12 | -5          "1.2.3" -> 1.2 | .3
//   "x=3 y=4" -> 3 | 4               "+5"    -> 5                "12^"   -> 12 | missing
//   "^^"      -> missing | missing   "5.-3"  -> 5. | -3
struct LineValue {
  bool found = false;     // false: the line holds no further value
  bool missing = false;   // a caret
  std::size_t begin = 0;  // the token's (or the caret's) first byte
  std::size_t end = 0;    // the byte after it, where the next value is looked for
  TokenShape shape;       // all 0 for a caret
};
LineValue next_value(std::string_view line, std::size_t from);

// The maxima of one variable's tokens, from which its field is laid out: the longest
// token, the longest integer part and the most decimals.
struct FieldMaxima {
  int width = 0;
  int int_part = 0;
  int decimals = 0;
};

// Widens a variable's maxima with one of its tokens (a caret widens nothing). A field
// with decimals also has room for the longest integer part, the point and the most
// decimals together, all three seen so far, not only this token's:
//   tokens 123 and 4.25 -> width max(3, 4, 3 + 2 + 1) = 6, decimals 2
//   tokens 1234.5, 800 and 12.75 -> width 4 + 2 + 1 = 7
void widen(FieldMaxima& maxima, const TokenShape& shape);

// The same width from maxima gathered apart (over parts of the document, in any order):
// the longest token, or the longest integer part, the point and the most decimals.
//   width 4, int_part 3, decimals 2 -> 6
int settled_width(int width, int int_part, int decimals);

// Whether a token fits a field that the census laid out with width columns and decimals
// places: widening the field's maxima with it would change neither, so the token is no
// longer and has no more decimals than the field allows, and with decimals its integer
// part leaves room for the point and the decimals. The data pass reads the lines the
// census read; a token that does not fit means the document changed in between.
//   width 3, decimals 0: "25" fits, "-5" fits, "7." fits, "1234" does not, ".5" does not
//   width 6, decimals 2: "4.25" fits, "123" fits, "1234" does not (4 + 2 + 1 > 6),
//                        "1.125" does not (3 decimals)
bool token_fits(const TokenShape& shape, int width, int decimals);

// The text of a value in its field, made from the token's own characters so that no
// digit of the data line is lost or changed, in pieces: a minus, the integer digits,
// and in a fixed-point field the point, the token's decimals and the zeros that fill
// them up to the field's places. The text stands right-justified in its field.
//
// Whole-number field: the digits before the point, without leading zeros (truncation
// toward zero); an empty integer part is 0, and 0 has no minus.
//   "25" -> 25    "-5" -> -5    "7." -> 7    "007" -> 7    "-0" -> 0    ".5" -> 0    "" -> 0
// Fixed-point field with d places: no digit before the point when the magnitude is
// below 1, decimals filled with zeros up to d; a minus only before a value that is not 0.
//   d 2: "1234.5" -> 1234.50    "800" -> 800.00    ".5" -> .50    "-0.5" -> -.50
//        "0" -> .00    "-0.00" -> .00    "" -> .00
struct FieldText {
  bool negative = false;
  std::string_view whole;     // the integer digits, part of the token (or "0")
  bool point = false;         // a fixed-point field's point
  std::string_view fraction;  // the token's decimals
  std::size_t zeros = 0;      // the zeros after them

  std::size_t length() const;
  // Writes the text's length() characters from out on.
  void put(char* out) const;
};
FieldText field_text(std::string_view token, bool is_integer, int decimals);

}  // namespace kelvanto
