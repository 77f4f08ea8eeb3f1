#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "output/value_scan.h"

namespace kelvanto {

// The values of a line that ends within the 64 bytes from its first byte, as masks of
// those bytes (bit k is byte from + k): the passes' view of the classes, made
// for a whole line at once. The k-th start pairs with the k-th end, as in scan_values,
// and the values are those scan_values finds on the line (at most max_values of them).
// Found with the starts, the lead of each token, from the masks rather than from its
// characters: whether its text is its own characters in a whole-number field (a nonzero
// digit after a minus or none, or a zero that no digit follows) and in a fixed-point
// field (a nonzero digit after a minus or none, a point, a minus and a point before a
// nonzero digit), or those less a leading zero that no digit follows, the point and
// zeros taking its place (a zero alone is .00 in a field of two decimals). A character
// after a token is never a digit, nor a point unless the token begins with one, so that
// the masks cannot see past a token where it matters.
struct LineWindow {
  std::uint64_t starts, ends;
  std::uint64_t points, carets;
  std::uint64_t whole_own, fixed_own;
  std::size_t length;  // bytes before the line feed
  bool extra;          // a further value follows the max_values kept
};

// The bits from `shift` of the 128 that low and high hold (shift below 64).
[[gnu::always_inline]] inline std::uint64_t bits_from(std::uint64_t low, std::uint64_t high, unsigned shift) {
  return (low >> shift) | ((high << 1) << (63 - shift));
}

// False, setting nothing else, when no line feed stands within the 64 bytes from `from`.
// masks[(from >> 6) + 1] is read: the entry after the text's last one must be readable,
// and clear.
[[gnu::always_inline]] inline bool line_window(const ClassMasks* masks, std::size_t from, int max_values,
                                               LineWindow& window) {
  const ClassMasks& low = masks[from >> 6];
  const ClassMasks& high = masks[(from >> 6) + 1];
  const unsigned shift = static_cast<unsigned>(from & 63);
  const std::uint64_t feeds = bits_from(low.line_feeds, high.line_feeds, shift);
  if (feeds == 0) return false;
  const unsigned length = static_cast<unsigned>(std::countr_zero(feeds));
  const std::uint64_t digits = bits_from(low.digits, high.digits, shift);
  const std::uint64_t zeros = bits_from(low.zeros, high.zeros, shift);
  const std::uint64_t points = bits_from(low.points, high.points, shift);
  const std::uint64_t minus = bits_from(low.minus, high.minus, shift);
  const std::uint64_t carets = bits_from(low.carets, high.carets, shift);
  // As scan_values finds them; no token goes past the line feed, so every end is within
  // the window. The bytes after the line feed are the next line's: only the starts are
  // cut at it, since the values take as many ends as starts, and what the masks below say
  // of a token's first characters is not changed by the bytes after the line feed.
  const std::uint64_t rest = digits | points;
  const std::uint64_t token = rest | minus;
  const std::uint64_t second = (digits + (points << 1)) & points;
  std::uint64_t starts =
      ((rest & ~(token << 1)) | minus | carets | second) & ((std::uint64_t{1} << length) - 1);  // length < 64
  window.extra = std::popcount(starts) > max_values;
  if (window.extra) [[unlikely]] {
    std::uint64_t kept = 0;
    for (int i = 0; i < max_values; ++i) {
      kept |= starts & (std::uint64_t{0} - starts);
      starts &= starts - 1;
    }
    starts = kept;
  }
  const std::uint64_t nonzero = digits & ~zeros;
  const std::uint64_t signed_digit = nonzero | (minus & (nonzero >> 1));
  window.starts = starts;
  window.ends = ((token << 1) & ~rest) | (carets << 1) | second;
  window.points = points;
  window.carets = carets;
  const std::uint64_t lone_zero = zeros & ~(digits >> 1);
  window.whole_own = signed_digit | lone_zero;
  window.fixed_own = signed_digit | points | (minus & (points >> 1) & (nonzero >> 2)) | lone_zero;
  window.length = length;
  return true;
}

}  // namespace kelvanto
