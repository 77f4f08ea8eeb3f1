#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "output/token_masks.h"

namespace kelvanto {

// The characters of 64 bytes of text, one bit per byte (bit k is byte k). A value is
// made of digits, the point and the minus; a caret stands for a missing value; every
// other byte separates values. Line feeds are marked too, so that lines are found in
// the same sweep.
struct ClassMasks {
  std::uint64_t digits = 0;
  std::uint64_t zeros = 0;  // the digits that are 0, so that a token's lead is known
  std::uint64_t points = 0;
  std::uint64_t minus = 0;
  std::uint64_t carets = 0;
  std::uint64_t line_feeds = 0;
};

// The first position from `from` below `limit` whose bit is set in the words that
// word(index) gives; limit when there is none. Only the words up to limit are looked at.
template <typename Word>
inline std::size_t next_set(Word word, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t index = from >> 6;
  const std::size_t last = (limit - 1) >> 6;
  std::uint64_t bits = word(index) & (~std::uint64_t{0} << (from & 63));
  while (bits == 0) {
    if (++index > last) return limit;
    bits = word(index);
  }
  const std::size_t found = (index << 6) + static_cast<std::size_t>(std::countr_zero(bits));
  return found < limit ? found : limit;
}

// The first position from `from` below limit whose bit is clear; limit when there is none.
template <typename Word>
inline std::size_t next_clear(Word word, std::size_t from, std::size_t limit) {
  return next_set([&](std::size_t index) { return ~word(index); }, from, limit);
}

// One value of a line as the scan found it: a token's place (relative to the start of
// the text the masks were made from) and shape figures, or a caret.
struct FoundValue {
  bool missing = false;
  std::size_t begin = 0;  // the token's first byte
  int length = 0;         // characters of the token, sign and point included
  int int_part = 0;       // characters before the point, the sign included
  int decimals = 0;       // characters after the point
};

// The token that begins at first (a digit, point or minus), found in the masks
// themselves, however far it reaches: value is set and where it stops is returned.
std::size_t long_token(const ClassMasks* masks, std::size_t first, std::size_t end, FoundValue& value);

// The kinds that make values, of the 64 bytes from bit `shift` of low on into high.
[[gnu::always_inline]] inline ValueBits value_bits(const ClassMasks& low, const ClassMasks& high,
                                                   unsigned shift) {
  return {bits_from(low.digits, high.digits, shift), bits_from(low.zeros, high.zeros, shift),
          bits_from(low.points, high.points, shift), bits_from(low.minus, high.minus, shift),
          bits_from(low.carets, high.carets, shift)};
}

// The same of the 64 bytes from `from` (bit k is byte from + k); words is how many
// entries masks holds.
[[gnu::always_inline]] inline ValueBits window_bits(const ClassMasks* masks, std::size_t from,
                                                    std::size_t words) {
  const std::size_t index = from >> 6;
  const ClassMasks high = index + 1 < words ? masks[index + 1] : ClassMasks{};
  return value_bits(masks[index], high, static_cast<unsigned>(from & 63));
}

// Whether a token's text is its own characters in a whole-number and in a fixed-point
// field (own_leads of output/token_masks.h).
struct OwnText {
  bool whole = false, fixed = false;
};

// The values of the line that stands at [begin, end) of the classified text, by the
// rules of the case reader: passing over separators, a token is a first character
// (digit, point or minus) and the digits and the one point that may follow it; a
// caret stands for a missing value. At most max_values are handed to
// value(k, first, length, int_part, decimals, missing, own), k counting from 0;
// returns how many, and sets extra when a further value or caret follows them. For a
// caret the figures are those of a one-byte token without a point. own says where the
// token's text in a field is its own characters (own_leads; false does not say it is
// not). Defined here so that each pass inlines its own use of the values.
//
// The line is looked at 64 bytes at a time: the starts and ends of its values are found
// for the whole window with bit operations, and since every value has one start and one
// end, in order, the k-th start pairs with the k-th end. Only a token that reaches past
// its window's end while the line goes on is followed through the masks on its own, and
// the next window begins where it stops.
template <typename OnValue>
[[gnu::always_inline]] inline int scan_values(const ClassMasks* masks, std::size_t begin, std::size_t end,
                                              int max_values, bool& extra, OnValue&& value) {
  const std::size_t words = (end + 63) / 64;
  int found = 0;
  extra = false;
  std::size_t at = begin;
  while (at < end) {
    const std::size_t span = std::min<std::size_t>(64, end - at);
    const std::uint64_t valid = span == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << span) - 1;
    const ValueBits all = window_bits(masks, at, words);
    const ValueBits window{all.digits & valid, all.zeros, all.points & valid, all.minus & valid,
                           all.carets & valid};
    const std::uint64_t points = window.points;
    const std::uint64_t carets = window.carets;
    const OwnLeads own = own_leads(window);
    const std::uint64_t token = token_bytes(window);
    const ValueMarks marks = value_marks(window);
    std::uint64_t starts = marks.starts, ends = marks.ends;
    // The token at the window's last byte may go on in the next window: it is followed
    // on its own, and so is a token of the whole window, so that every token of the loop
    // below is shorter than the window. A caret at the last byte, whose end would be bit
    // 64, ends at the window's end, where countr_zero puts it.
    const bool goes_on = (token >> 63) != 0 && (at + 64 < end || token == ~std::uint64_t{0});
    // The loop below takes the starts left in the mask, so that it keeps no count: the
    // start of a token that goes on is taken out, and so are the starts past max_values.
    int count = std::popcount(starts);
    int long_first = 0;
    if (goes_on) {
      long_first = 63 - std::countl_zero(starts);
      starts ^= std::uint64_t{1} << long_first;
      --count;
    }
    const int room = max_values - found;
    const bool too_many = count > room;
    if (too_many) [[unlikely]]
      starts = first_starts(starts, room);
    while (starts != 0) {
      const auto [first, length, int_part] = take_paired_value(starts, ends, points);
      const int decimals = length - int_part - (int_part < length ? 1 : 0);
      value(found++, at + static_cast<std::size_t>(first), length, int_part, decimals,
            ((carets >> first) & 1) != 0,
            OwnText{((own.whole >> first) & 1) != 0, ((own.fixed >> first) & 1) != 0});
    }
    if (too_many) {
      extra = true;
      return found;
    }
    if (!goes_on) {
      at += span;
      continue;
    }
    if (found == max_values) {
      extra = true;
      return found;
    }
    FoundValue long_value;
    at = long_token(masks, at + static_cast<std::size_t>(long_first), end, long_value);
    value(found++, long_value.begin, long_value.length, long_value.int_part, long_value.decimals, false,
          OwnText{});
  }
  return found;
}

// Marks a lambda to be inlined where it is called, like the functions of this header.
#define KELVANTO_INLINE __attribute__((always_inline))

}  // namespace kelvanto
