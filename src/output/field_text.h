#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvanto {

// Writes the text of a value in its field (field_text of output/conversion_rules.h) so
// that it ends just before field_end; the caller has room for it there. Returns the
// length of the text. This is the general writer; put_field_word below takes the common
// texts in one store.
std::size_t put_number_text(char* field_end, std::string_view token, bool is_integer, int decimals);

// The masks of the low 0 to 8 bytes of a word: LOW_BYTES[n] keeps bytes 0 to n - 1.
inline constexpr std::uint64_t LOW_BYTES[9] = {
    0, 0xff, 0xffff, 0xffffff, 0xffffffff, 0xffffffffff, 0xffffffffffff, 0xffffffffffffff, ~std::uint64_t{0}};

// The fast path of put_number_text, for a token whose text is its own characters and
// takes no more than eight columns. By field_text, the text of such a token is
//   in a whole-number field: its integer part           "25" -> 25     "-7." -> -7
//   in a fixed-point field of d places: the token, less a zero that leads it (one
//   before its point, or alone), with a point of the field's own where it has none,
//   and zeros up to d decimals
//                                       d 2: "1234.5" -> 1234.50    "800" -> 800.00
//                                            "0.5" -> .50    "0" -> .00    "-.5" -> -.50
// Which tokens those are is the caller's to know (own_leads of output/token_masks.h
// finds them for 64 bytes at once): in a whole-number field a token that leads with a
// digit from 1 to 9, a minus and such a digit, or a zero that no digit follows; in a
// fixed-point field also one that leads with a point, or a minus and a point before a
// nonzero digit. Any other token (leading zeros, a minus before a zero, a text longer
// than eight bytes) goes to put_number_text.
//
// The text is put as one word of eight bytes that begins where the text begins, so that
// it ends at field_end: the own_length characters from own, then zeros up to
// text_length characters, the first of them a point where with_point (the token has
// none), and blanks after them. Every character of a token (a digit, the point, the
// minus) has the blank's bit 0x20, so the blanks are put by or-ing blanks over the
// whole word, and a zero is that blank with 0x10 added, a point that blank with 0x0e
// (bytes in hexadecimal below).
// "800" in a field of 2 places (own_length 3, text_length 6, with_point), byte 0 first:
//   the token's word         8  0  0  x  x  x  x  x      (x: the bytes after the token)
//   its own 3 bytes          8  0  0  -  -  -  -  -      (-: a byte of 0)
//   zeros from 3 to 6        -  -  - 10 10 10  -  -
//   the point at 3           -  -  - 0e 10 10  -  -      (10 ^ 1e, 1e being '0' ^ '.')
//   or blanks over all       8  0  0  .  0  0  _  _      (_: a blank)  -> "800.00  "
// The blanks after the text go over the fields after it, so the fields of a line are
// put from the first to the last, with room for seven bytes after the last. Eight bytes
// from own may be read.
[[gnu::always_inline]] inline void put_own_text_word(char* field_end, const char* own, std::size_t own_length,
                                                     std::size_t text_length, bool with_point) {
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  constexpr std::uint64_t zeros_less_blanks = 0x1010101010101010u;
  constexpr std::uint64_t point_from_zero = '0' ^ '.';
  std::uint64_t word;
  std::memcpy(&word, own, sizeof word);
  std::uint64_t fill = zeros_less_blanks & LOW_BYTES[text_length] & ~LOW_BYTES[own_length];
  if (with_point) fill ^= point_from_zero << (8 * own_length);  // own_length < text_length <= 8
  word = (word & LOW_BYTES[own_length]) | fill | blanks;
  std::memcpy(field_end - text_length, &word, sizeof word);
}

// Puts the text of a token that fits its field by put_own_text_word, where own says
// that its text is its own characters: the token's length characters, int_part of them
// before its point (all when it has none), in a field of width columns and decimals
// places (a whole-number field with none). Returns false, writing nothing, where the
// token goes the general way: its text is not its own characters, or the token and the
// field's room for it reach past eight columns (the caller then checks that the token
// fits its field and calls put_number_text). Within eight columns that is certain: a
// whole-number text is at most the token's length, a fixed-point one its integer part,
// the point and the field's decimals. The word's bytes are in the order of a
// little-endian machine; elsewhere every token goes the general way.
//   "25", width 3, whole: 25 (int_part 2)      "1234.5", width 7, 2 places: 1234.50
//   "007", own is false: put_number_text       "12345.25", width 8, 2 places: 8 columns, stored
[[gnu::always_inline]] inline bool put_field_word(char* field_end, const char* token, int length,
                                                  int int_part, bool is_integer, int width, int decimals,
                                                  bool own) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const int columns = width < 8 ? width : 8;
  const int after = length - int_part;  // the point and the decimals, or none
  if (is_integer) {
    if (!own || ((columns - length) | (1 - after)) < 0) return false;
    put_own_text_word(field_end, token, static_cast<std::size_t>(int_part),
                      static_cast<std::size_t>(int_part), false);
    return true;
  }
  if (!own || ((columns - decimals - 1 - int_part) | (decimals + 1 - after)) < 0) return false;
  // A zero that leads such a token stands before its point, or alone: it is dropped.
  const std::size_t drop = token[0] == '0' ? 1 : 0;
  put_own_text_word(field_end, token + drop, static_cast<std::size_t>(length) - drop,
                    static_cast<std::size_t>(int_part + decimals + 1) - drop, after == 0);
  return true;
}

}  // namespace kelvanto
