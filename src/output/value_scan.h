#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvanto {

// The characters of 64 bytes of text, one bit per byte (bit k is byte k). A value is
// made of digits, the point and the minus; a caret stands for a missing value; every
// other byte separates values. Line feeds are marked too, so that lines are found in
// the same sweep.
struct ClassMasks {
  std::uint64_t digits = 0;
  std::uint64_t points = 0;
  std::uint64_t minus = 0;
  std::uint64_t carets = 0;
  std::uint64_t line_feeds = 0;
};

// The ways of classifying; the fastest the processor has is chosen at run time, the
// others stay available so that their results can be compared.
enum class ClassifyKernel { scalar, sse2, avx2 };

// The kernels this processor can run, scalar first.
std::vector<ClassifyKernel> available_kernels();
// The fastest of them.
ClassifyKernel best_kernel();
std::string_view kernel_name(ClassifyKernel kernel);

// The masks of text, 64 bytes to an entry of out (which holds (size + 63) / 64 entries);
// the bits after size are clear. The text itself is read only up to size.
void classify(ClassifyKernel kernel, const char* text, std::size_t size, ClassMasks* out);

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

// The values of the line that stands at [begin, end) of the classified text, by the
// rules of the case reader: passing over separators, a token is a first character
// (digit, point or minus) and the digits and the one point that may follow it; a
// caret stands for a missing value. At most max_values are put into out; returns how
// many, and sets extra when a further value or caret follows them.
int scan_line_values(const ClassMasks* masks, std::size_t begin, std::size_t end, int max_values,
                     FoundValue* out, bool& extra);

}  // namespace kelvanto
