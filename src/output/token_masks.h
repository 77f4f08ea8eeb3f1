#pragma once

// The masks through which the passes find the values of 64 bytes at once, and the
// operations on them. Bit k of a mask stands for byte k. Each operation is the rule of
// output/conversion_rules.h (next_value) for all 64 bytes together. The tables below
// follow one sample line, its bytes in order from left to right (bit 0 first):
//
//   byte      7 -12.5.3^ 0.25x        values: 7 | -12.5 | .3 | missing | 0.25
//   digits    1..11.1.1..1.11.
//   zeros     ...........1....
//   points    .....1.1....1...
//   minus     ..1.............
//   carets    .........1......

#include <bit>
#include <cstdint>

namespace kelvanto {

// The kinds of byte that make values, one mask each.
struct ValueBits {
  std::uint64_t digits, zeros, points, minus, carets;
};

// The 64 bits from bit `shift` of the 128 that low and high hold, low first (shift
// below 64): the masks of 64 bytes that begin anywhere within a word.
[[gnu::always_inline]] constexpr std::uint64_t bits_from(std::uint64_t low, std::uint64_t high,
                                                         unsigned shift) {
  return (low >> shift) | ((high << 1) << (63 - shift));
}

// The bytes that go on with a token (digits and points), and those that may also begin
// one (the minus too):
//   rest      1..111111..1111.
//   token     1.1111111..1111.
[[gnu::always_inline]] constexpr std::uint64_t rest_bytes(const ValueBits& b) { return b.digits | b.points; }
[[gnu::always_inline]] constexpr std::uint64_t token_bytes(const ValueBits& b) {
  return b.digits | b.points | b.minus;
}

// The bytes that follow a token byte; carry is 1 where the byte before bit 0 is one.
//   after     .1.1111111..1111
[[gnu::always_inline]] constexpr std::uint64_t after_token(std::uint64_t token, std::uint64_t carry = 0) {
  return (token << 1) | carry;
}

// Marks reached from an earlier mark over bytes of `over` alone (no byte is both): the
// sum carries each mark's next bit through the `over` bytes after it, onto the byte
// that stops them, which is a reached mark where it is a mark. carry is 1 where a mark
// before bit 0, or the run of `over` bytes after it, reaches bit 0; the carry returned is
// that of the 64 bytes after these. With blanks over and commas as the marks (a comma
// reached from a comma over blanks alone), on other bytes than the sample line's:
//   byte      , ,  ,x,
//   over      .1.11...
//   marks     1.1..1.1
//   reached   ..1..1..
struct ReachedMarks {
  std::uint64_t marks, carry;
};
[[gnu::always_inline]] constexpr ReachedMarks marks_reached(std::uint64_t over, std::uint64_t marks,
                                                            std::uint64_t carry = 0) {
  const std::uint64_t sum = over + ((marks << 1) | carry);
  return {sum & marks, (marks >> 63) | (sum < over ? 1u : 0u)};
}

// Second points: a point reached from an earlier point over digits alone ends that
// token and starts the next.
//   second    .......1........     (the point of 12.5.3 that starts .3)
[[gnu::always_inline]] constexpr std::uint64_t second_points(std::uint64_t digits, std::uint64_t points) {
  return marks_reached(digits, points).marks;
}

// Where tokens start and end, second points apart: a token starts at a minus or at a
// digit or point after no token byte, and ends before the first byte after it that does
// not go on with it.
[[gnu::always_inline]] constexpr std::uint64_t token_starts(const ValueBits& b, std::uint64_t after) {
  return (rest_bytes(b) & ~after) | b.minus;
}
[[gnu::always_inline]] constexpr std::uint64_t token_ends(const ValueBits& b, std::uint64_t after) {
  return after & ~rest_bytes(b);
}

// The starts and ends of every value, tokens and carets, when no token comes from the
// bytes before bit 0: a caret is a value of one byte, a second point ends one token and
// starts the next. Every value has one start and one end, in order, so the k-th start
// pairs with the k-th end (a value's end is the byte after it).
//   starts    1.1....1.1.1....     7, -12.5, .3, the caret, 0.25
//   ends      .1.....1.11....1
struct ValueMarks {
  std::uint64_t starts, ends;
};
[[gnu::always_inline]] constexpr ValueMarks value_marks(const ValueBits& b) {
  const std::uint64_t after = after_token(token_bytes(b));
  const std::uint64_t second = second_points(b.digits, b.points);
  return {token_starts(b, after) | b.carets | second, token_ends(b, after) | (b.carets << 1) | second};
}

// The tokens that lead with a digit from 1 to 9, or a minus and such a digit (looked at
// at the starts only): their text in any field is their own characters.
//   digit_leads 1.111.1.1....11.   (set at the starts of 7 and -12.5)
[[gnu::always_inline]] constexpr std::uint64_t digit_leads(const ValueBits& b) {
  const std::uint64_t nonzero = b.digits & ~b.zeros;
  return nonzero | (b.minus & (nonzero >> 1));
}

// The tokens whose text is their own characters, looked at at the starts only: in a
// whole-number field a digit lead or a zero that no digit follows; in a fixed-point
// field also a point, or a minus and a point before a nonzero digit (a zero that no
// digit follows is dropped there, the field's point and zeros taking its place: 0 is
// .00 with two decimals). A character after a token is never a digit, nor a point
// unless the token begins with one, so the masks do not see past a token where it
// matters.
//   whole_own 1.111.1.1..1.11.     (7, -12.5 and 0.25 at their starts; .3 not)
//   fixed_own 1.1111111..1111.     (all four tokens)
struct OwnLeads {
  std::uint64_t whole, fixed;
};
[[gnu::always_inline]] constexpr OwnLeads own_leads(const ValueBits& b) {
  const std::uint64_t nonzero = b.digits & ~b.zeros;
  const std::uint64_t lone_zero = b.zeros & ~(b.digits >> 1);
  const std::uint64_t leads = digit_leads(b) | lone_zero;
  return {leads, leads | b.points | (b.minus & (b.points >> 1) & (nonzero >> 2))};
}

// The first n starts of a mask that holds more than n:
//   first_starts(1.1....1.1.1...., 2) = 1.1.............
[[gnu::always_inline]] inline std::uint64_t first_starts(std::uint64_t starts, int n) {
  std::uint64_t kept = 0;
  for (int i = 0; i < n; ++i) {
    kept |= starts & (std::uint64_t{0} - starts);
    starts &= starts - 1;
  }
  return kept;
}

// Takes the next value of a start and an end mask whose values are shorter than 64
// bytes: where it begins, its length, and its characters before its point (all of them
// when it has none). The bit just past the token stops that count, so that neither a
// point after the token nor a token without a point costs a branch.
//   starts 1.1....1.1.1...., ends .1.....1.11....1, points .....1.1....1...
//   -> {0, 1, 1}, then {2, 5, 3} (-12.5), {7, 2, 0} (.3), {9, 1, 1} (the caret), {11, 4, 1}
struct PairedValue {
  int first, length, int_part;
};
[[gnu::always_inline]] inline PairedValue take_paired_value(std::uint64_t& starts, std::uint64_t& ends,
                                                            std::uint64_t points) {
  const int first = std::countr_zero(starts);
  const int stop = std::countr_zero(ends);
  starts &= starts - 1;
  ends &= ends - 1;
  const int length = stop - first;
  return {first, length, std::countr_zero((points >> first) | (std::uint64_t{1} << length))};
}

}  // namespace kelvanto
