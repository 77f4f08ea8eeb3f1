#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelvanto {

// Writes the text of a value in its field (see field_text) so that it ends just
// before field_end; the caller has room for it there. Returns the length of the text.
// This is the general writer: the word-wide stores below take the common texts.
std::size_t put_number_text(char* field_end, std::string_view token, bool is_integer, int decimals);

// The text of put_number_text as one store of eight bytes that ends at field_end: the text
// right-justified, blanks in front of it. It covers the eight bytes before field_end,
// the field's own blanks and perhaps the end of the field before it, so the fields of a
// line are put from the last to the first, with eight bytes of room before the first.
// The token is read eight bytes at a time up to readable_end. Returns false, writing
// nothing, for a text that does not fit in eight bytes or is not the token's own
// characters with zeros added (a sign before a zero, leading zeros, an empty token);
// put_number_text writes those. Defined here so that the data writer's loop inlines it.
inline bool put_number_word(char* field_end, std::string_view token, const char* readable_end,
                            bool is_integer, int decimals) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    const std::size_t n = token.size();
    if (n == 0) return false;
    const char* text = token.data();
    const char first = text[0];
    // The text is the token itself, or the token without the one zero before its point.
    if (first == '-') {
      if (n < 2 || text[1] < '1' || text[1] > '9') return false;  // a zero, or a zero to drop
    } else if (first == '0') {
      if (is_integer || n < 3 || text[1] != '.') return false;
      ++text;
    } else if (first == '.') {
      if (is_integer || n < 2) return false;
    } else if (first < '1' || first > '9') {
      return false;
    }
    std::size_t core = n - static_cast<std::size_t>(text - token.data());
    if (text + sizeof(std::uint64_t) > readable_end || core > sizeof(std::uint64_t)) return false;

    constexpr std::uint64_t ones = 0x0101010101010101u;
    const auto low_bytes = [](std::size_t count) {
      return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
    };
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    word &= low_bytes(core);

    std::uint64_t suffix = 0;  // the point and the zeros that follow the token's digits
    std::size_t suffix_length = 0;
    if (is_integer) {
      if (text[core - 1] == '.') word &= low_bytes(--core);  // a trailing point is dropped
    } else {
      const std::uint64_t points = word ^ (ones * '.');
      const std::uint64_t found = (points - ones) & ~points & (ones * 0x80);
      const std::size_t places = static_cast<std::size_t>(std::max(decimals, 0));
      if (found == 0) {
        suffix_length = 1 + places;
        suffix = (ones * '0' << 8) | '.';
      } else {
        const std::size_t fraction = core - 1 - static_cast<std::size_t>(std::countr_zero(found)) / 8;
        if (fraction > places) return false;
        suffix_length = places - fraction;
        suffix = ones * '0';
      }
    }
    const std::size_t length = core + suffix_length;
    if (length > sizeof(std::uint64_t)) return false;
    std::uint64_t field = (ones * ' ') & low_bytes(8 - length);
    field |= word << (8 * (8 - length));
    if (suffix_length > 0) field |= (suffix & low_bytes(suffix_length)) << (8 * (8 - suffix_length));
    std::memcpy(field_end - sizeof field, &field, sizeof field);
    return true;
  }
}

// The masks of the low 0 to 8 bytes of a word.
inline constexpr std::uint64_t LOW_BYTES[9] = {
    0, 0xff, 0xffff, 0xffffff, 0xffffffff, 0xffffffffff, 0xffffffffffff, 0xffffffffffffff, ~std::uint64_t{0}};

// What the first characters of a token allow for the word-wide store. A character is
// of one of these kinds:
inline constexpr unsigned LEAD_OTHER = 0, LEAD_NONZERO = 1, LEAD_ZERO = 2, LEAD_POINT = 3, LEAD_MINUS = 4;
struct LeadKinds {
  unsigned char of[256];
};
inline constexpr LeadKinds LEAD_KINDS = [] {
  LeadKinds kinds{};
  for (int ch = '1'; ch <= '9'; ++ch) kinds.of[ch] = LEAD_NONZERO;
  kinds.of[static_cast<unsigned char>('0')] = LEAD_ZERO;
  kinds.of[static_cast<unsigned char>('.')] = LEAD_POINT;
  kinds.of[static_cast<unsigned char>('-')] = LEAD_MINUS;
  return kinds;
}();

// For the kinds of a token's first and second characters (other when it has one) and
// whether a third is a nonzero digit, at first | second << 3 | third << 6: whether the
// text is the token's own characters in a whole-number field (the digits before the
// point) and in a fixed-point field, and whether the zero before a point is dropped.
inline constexpr unsigned SHAPE_INTEGER = 1, SHAPE_FIXED = 2, SHAPE_DROP = 4;
struct LeadShapes {
  unsigned char of[128];
};
inline constexpr LeadShapes LEAD_SHAPES = [] {
  LeadShapes shapes{};
  for (unsigned key = 0; key < 128; ++key) {
    const unsigned first = key & 7, second = (key >> 3) & 7;
    const bool third_nonzero = (key >> 6) != 0;
    unsigned shape = 0;
    // A nonzero digit leads, after a sign or none, or a zero alone: a sign stands only
    // before a nonzero digit, so that a zero never has one.
    if (first == LEAD_NONZERO || (first == LEAD_MINUS && second == LEAD_NONZERO) ||
        (first == LEAD_ZERO && (second == LEAD_OTHER || second == LEAD_POINT)))
      shape |= SHAPE_INTEGER;
    if (first == LEAD_NONZERO || first == LEAD_POINT || (first == LEAD_MINUS && second == LEAD_NONZERO) ||
        (first == LEAD_MINUS && second == LEAD_POINT && third_nonzero))
      shape |= SHAPE_FIXED;
    // No digit before the point when the magnitude is below 1.
    if (first == LEAD_ZERO && second == LEAD_POINT) shape |= SHAPE_FIXED | SHAPE_DROP;
    shapes.of[key] = static_cast<unsigned char>(shape);
  }
  return shapes;
}();

// The store itself, for a token whose text is its own characters (shape), without the
// zero before its point where drop is 1.
[[gnu::always_inline]] inline bool put_shaped_forward(char* field_end, const char* token, int length,
                                                      int int_part, bool is_integer, int decimals,
                                                      unsigned shape, int drop) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    std::uint64_t word;
    if (is_integer) {
      if ((shape & SHAPE_INTEGER) == 0 || int_part > 8) return false;
      std::memcpy(&word, token, sizeof word);
      word = (word & LOW_BYTES[int_part]) | (blanks & ~LOW_BYTES[int_part]);
      std::memcpy(field_end - int_part, &word, sizeof word);
      return true;
    }
    if ((shape & SHAPE_FIXED) == 0) return false;
    const int core = length - drop;
    // Zeros up to the field's places, after a point of the field's own if the token has
    // none: the characters after the integer part are the point and the decimals, or none.
    const int after = length - int_part;
    const int suffix_length = decimals + 1 - after;
    const int total = core + suffix_length;
    if (total > 8 || suffix_length < 0) return false;
    // Zeros before total and blanks after it; a point of the field's own at core (which is
    // then below 8) turns a zero into a point.
    constexpr std::uint64_t zero_from_blank = 0x1010101010101010u;
    constexpr std::uint64_t point_from_zero = '0' ^ '.';
    std::uint64_t fill = blanks | (zero_from_blank & LOW_BYTES[total]);
    fill ^= (after == 0 ? point_from_zero : 0) << ((8 * core) & 63);
    std::memcpy(&word, token + drop, sizeof word);
    word = (word & LOW_BYTES[core]) | (fill & ~LOW_BYTES[core]);
    std::memcpy(field_end - total, &word, sizeof word);
    return true;
  }
}

// The text of put_number_text for fields put from the first to the last: the text is
// found from a token already measured (int_part characters before its point, length
// when it has none) and stored as eight bytes that begin where the text begins and end
// in blanks, so that it covers the blanks of the fields after it but nothing before it.
// Nine bytes from token may be read. Returns false, writing nothing, where put_number_text
// is needed: a text longer than eight bytes, a sign before a zero, leading zeros, an
// integer field's empty text, or a fixed-point field's zero without a point.
[[gnu::always_inline]] inline bool put_number_forward(char* field_end, const char* token, int length,
                                                      int int_part, bool is_integer, int decimals) {
  // The characters after the first count only when they are the token's.
  const unsigned first = LEAD_KINDS.of[static_cast<unsigned char>(token[0])];
  const unsigned second = LEAD_KINDS.of[static_cast<unsigned char>(token[1])] & (length >= 2 ? 7u : 0u);
  const unsigned third =
      (LEAD_KINDS.of[static_cast<unsigned char>(token[2])] == LEAD_NONZERO) & (length >= 3);
  const unsigned shape = LEAD_SHAPES.of[first | second << 3 | third << 6];
  return put_shaped_forward(field_end, token, length, int_part, is_integer, decimals, shape,
                            (shape & SHAPE_DROP) != 0 ? 1 : 0);
}

// The same for a token known to begin with a digit from 1 to 9, or a minus and such a
// digit: its text is its own characters in either kind of field, so its first
// characters need not be looked at.
[[gnu::always_inline]] inline bool put_digits_forward(char* field_end, const char* token, int length,
                                                      int int_part, bool is_integer, int decimals) {
  return put_shaped_forward(field_end, token, length, int_part, is_integer, decimals,
                            SHAPE_INTEGER | SHAPE_FIXED, 0);
}

// Eight-byte stores for a token whose first characters the scan found to
// be the field's own (see LineWindow): no lookup of its lead, and no check but the
// caller's that the text fits in eight bytes. Every character of a token (a digit, the
// point, the minus) has the blank's bit 0x20, so that the blanks after the text are put
// by or-ing blanks over the whole word. Eight bytes from token may be read.
inline constexpr std::uint64_t BLANK_WORD = 0x2020202020202020u;

// A whole-number field: the token's int_part characters (one to eight), before its
// point if it has one, end at field_end.
[[gnu::always_inline]] inline void put_whole_word(char* field_end, const char* token, std::size_t int_part) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, token, sizeof word);
    word = (word & LOW_BYTES[int_part]) | BLANK_WORD;
    std::memcpy(field_end - int_part, &word, sizeof word);
  }
}

// What follows a fixed-point text's own characters from byte n of the word on, at 2 * n
// (and 2 * n + 1 where the token has no point, the first of them a point): zeros, less the
// blank bit that the store's blanks give them. Nothing at n = 8, which no stored text goes
// past.
struct FixedSuffix {
  std::uint64_t of[18];
};
inline constexpr FixedSuffix FIXED_SUFFIX = [] {
  FixedSuffix suffix{};
  for (int n = 0; n < 8; ++n) {
    suffix.of[2 * n] = 0x1010101010101010u << (8 * n);
    suffix.of[2 * n + 1] = 0x101010101010100eu << (8 * n);
  }
  return suffix;
}();

// A fixed-point field: core characters of the token (without the zero before its point,
// which the caller has passed over), then zeros up to total characters (at most eight),
// the first of them a point where the token has none (with_point). The text ends at
// field_end.
[[gnu::always_inline]] inline void put_fixed_word(char* field_end, const char* token, std::size_t core,
                                                  std::size_t total, bool with_point) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, token, sizeof word);
    word = (word & LOW_BYTES[core]) | (FIXED_SUFFIX.of[2 * core + (with_point ? 1 : 0)] & LOW_BYTES[total]) |
           BLANK_WORD;
    std::memcpy(field_end - total, &word, sizeof word);
  }
}

}  // namespace kelvanto
