#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "output/token_masks.h"
#include "output/value_scan.h"

namespace kelvanto {

// The values of a line that ends within the 64 bytes from its first byte, as masks of
// those bytes (bit k is byte from + k; see output/token_masks.h): the passes' view of a
// whole line at once. The k-th start pairs with the k-th end, and the values are those
// scan_values finds on the line (at most max_values of them). whole_own and fixed_own
// say, at each start, whether the token's text in a whole-number or a fixed-point field
// is its own characters (own_leads).
struct LineWindow {
  std::uint64_t starts, ends;
  std::uint64_t points, carets;
  std::uint64_t whole_own, fixed_own;
  std::size_t length;  // bytes before the line feed
  bool extra;          // a further value follows the max_values kept
};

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
  const ValueBits bits = value_bits(low, high, shift);
  // As scan_values finds them; no token goes past the line feed, so every end is within
  // the window. The bytes after the line feed are the next line's: only the starts are
  // cut at it, since the values take as many ends as starts, and what the masks below say
  // of a token's first characters is not changed by the bytes after the line feed.
  const ValueMarks marks = value_marks(bits);
  std::uint64_t starts = marks.starts & ((std::uint64_t{1} << length) - 1);  // length < 64
  window.extra = std::popcount(starts) > max_values;
  if (window.extra) [[unlikely]]
    starts = first_starts(starts, max_values);
  const OwnLeads own = own_leads(bits);
  window.starts = starts;
  window.ends = marks.ends;
  window.points = bits.points;
  window.carets = bits.carets;
  window.whole_own = own.whole;
  window.fixed_own = own.fixed;
  window.length = length;
  return true;
}

}  // namespace kelvanto
