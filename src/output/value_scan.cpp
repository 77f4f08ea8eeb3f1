/*
 * Turns text into masks of 64 bytes, one bit per byte and one mask per kind of character, and
 * finds the values of a line from those masks alone. The scalar, SSE2 and AVX2 kernels give the
 * same masks, so the choice between them changes only the speed. A text has to go through classify
 * first; long_token and scan_line_values then work on positions in the masks and do not see the
 * characters again. Wider vectors and the bit instructions are used only after the processor has
 * been asked for them at run time.
 */
#include "output/value_scan.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// KELVANTO_X86 guards the AVX2 kernel and the questions to the processor, KELVANTO_SSE2 the
// 16-byte kernel alone, so a WebAssembly build defines only the second.
#define KELVANTO_X86 1
#define KELVANTO_SSE2 1
#elif defined(__wasm_simd128__) && defined(__SSE2__)
// WebAssembly with its vector instructions: the SSE2 kernel, through the compiler's
// SSE2 header, which gives each of its operations in those instructions.
#include <emmintrin.h>
#define KELVANTO_SSE2 1
#endif

namespace kelvanto {
namespace {

void classify_scalar(const char* text, std::size_t size, ClassMasks* out) {
  // Rounded up, so out needs room for a mask of a partly filled block too: 130 bytes give 3
  // blocks, the last with 2 bytes in use. An empty text writes nothing.
  const std::size_t blocks = (size + 63) / 64;
  for (std::size_t b = 0; b < blocks; ++b) {
    ClassMasks masks;
    const std::size_t count = std::min<std::size_t>(64, size - b * 64);
    for (std::size_t k = 0; k < count; ++k) {
      const auto ch = static_cast<unsigned char>(text[b * 64 + k]);
      const std::uint64_t bit = std::uint64_t{1} << k;
      if (ch >= '0' && ch <= '9') masks.digits |= bit;
      // A '0' sets its bit in digits as well, so zeros is a subset of digits.
      if (ch == '0') masks.zeros |= bit;
      if (ch == '.') masks.points |= bit;
      if (ch == '-') masks.minus |= bit;
      if (ch == '^') masks.carets |= bit;
      if (ch == '\n') masks.line_feeds |= bit;
    }
    out[b] = masks;
  }
}

#ifdef KELVANTO_SSE2

// The last block of a text is copied into zeros, which separate values, so that no
// kernel reads past the text's end. Inlined into each kernel's own function, so that the
// block's instructions are inlined too.
template <typename Block>
[[gnu::always_inline]] inline void classify_blocks(const char* text, std::size_t size, ClassMasks* out,
                                                   Block block) {
  const std::size_t whole = size / 64;
  for (std::size_t b = 0; b < whole; ++b) out[b] = block(text + b * 64);
  if (size % 64 != 0) {
    alignas(64) char tail[64] = {};
    std::memcpy(tail, text + whole * 64, size % 64);
    out[whole] = block(tail);
  }
}

// Classifies exactly 64 bytes at any alignment, 16 at a time.
[[gnu::always_inline]] inline ClassMasks sse2_block(const char* bytes) {
  ClassMasks masks;
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i zero = _mm_setzero_si128();
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i point = _mm_set1_epi8('.');
  const __m128i minus = _mm_set1_epi8('-');
  const __m128i caret = _mm_set1_epi8('^');
  const __m128i line_feed = _mm_set1_epi8('\n');
  for (int part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    // A digit is a byte whose distance above '0', taken unsigned, is at most 9.
    const __m128i offset = _mm_sub_epi8(x, zero_digit);
    // '7' has offset 7, and min(7, 9) is 7 again: a digit. ':' has offset 10 and '/' wraps round
    // to 255; both become 9, which differs from the offset. A zero byte of the padded tail has
    // offset 208 and sets no bit either.
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset);
    const auto bits = [&](__m128i m) {
      // Each part's 16 bits move to their place in the word: part 2 fills bits 32 to 47.
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(m))) << (16 * part);
    };
    masks.digits |= bits(digit);
    masks.zeros |= bits(_mm_cmpeq_epi8(offset, zero));
    masks.points |= bits(_mm_cmpeq_epi8(x, point));
    masks.minus |= bits(_mm_cmpeq_epi8(x, minus));
    masks.carets |= bits(_mm_cmpeq_epi8(x, caret));
    masks.line_feeds |= bits(_mm_cmpeq_epi8(x, line_feed));
  }
  return masks;
}

void classify_sse2(const char* text, std::size_t size, ClassMasks* out) {
  classify_blocks(text, size, out, sse2_block);
}

#endif

#ifdef KELVANTO_X86

[[gnu::target("avx2"), gnu::always_inline]] inline ClassMasks avx2_block(const char* bytes) {
  ClassMasks masks;
  const __m256i zero_digit = _mm256_set1_epi8('0');
  const __m256i zero = _mm256_setzero_si256();
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i point = _mm256_set1_epi8('.');
  const __m256i minus = _mm256_set1_epi8('-');
  const __m256i caret = _mm256_set1_epi8('^');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  for (int part = 0; part < 2; ++part) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part));
    const __m256i offset = _mm256_sub_epi8(x, zero_digit);
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, nine), offset);
// The cast to 32 unsigned bits has to come before the widening: movemask returns an int, negative
// when byte 31 matches, and its sign would otherwise fill the upper half of the word with ones.
#define KELVANTO_BITS(m) \
  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m))) << (32 * part))
    masks.digits |= KELVANTO_BITS(digit);
    masks.zeros |= KELVANTO_BITS(_mm256_cmpeq_epi8(offset, zero));
    masks.points |= KELVANTO_BITS(_mm256_cmpeq_epi8(x, point));
    masks.minus |= KELVANTO_BITS(_mm256_cmpeq_epi8(x, minus));
    masks.carets |= KELVANTO_BITS(_mm256_cmpeq_epi8(x, caret));
    masks.line_feeds |= KELVANTO_BITS(_mm256_cmpeq_epi8(x, line_feed));
#undef KELVANTO_BITS
  }
  return masks;
}

// Compiled for AVX2 whatever the build's own target is, so it may be called only where has_avx2()
// is true.
[[gnu::target("avx2")]] void classify_avx2(const char* text, std::size_t size, ClassMasks* out) {
  classify_blocks(text, size, out, avx2_block);
}

#endif

bool has_avx2() {
#ifdef KELVANTO_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

// The order matters: best_kernel takes the last entry, so a kernel added here belongs after those
// it should be preferred to. The scalar kernel is there in every build, so the list is not empty.
std::vector<ClassifyKernel> available_kernels() {
  std::vector<ClassifyKernel> kernels{ClassifyKernel::scalar};
#ifdef KELVANTO_SSE2
  kernels.push_back(ClassifyKernel::sse2);  // every x86-64 processor has it
#endif
#ifdef KELVANTO_X86
  if (has_avx2()) kernels.push_back(ClassifyKernel::avx2);
#endif
  return kernels;
}

ClassifyKernel best_kernel() {
  static const ClassifyKernel best = available_kernels().back();
  return best;
}

std::string_view kernel_name(ClassifyKernel kernel) {
  switch (kernel) {
    case ClassifyKernel::sse2:
      return "sse2";
    case ClassifyKernel::avx2:
      return "avx2";
    case ClassifyKernel::scalar:
      break;
  }
  return "scalar";
}

// A kernel that cannot run gives way to the next one down: avx2 on a processor without it becomes
// sse2, and a build without SSE2 uses the scalar loop for every request.
void classify(ClassifyKernel kernel, const char* text, std::size_t size, ClassMasks* out) {
#ifdef KELVANTO_X86
  if (kernel == ClassifyKernel::avx2 && has_avx2()) return classify_avx2(text, size, out);
#endif
#ifdef KELVANTO_SSE2
  if (kernel != ClassifyKernel::scalar) return classify_sse2(text, size, out);
#endif
  (void)kernel;
  classify_scalar(text, size, out);
}

namespace {

// Sets value from a token's place and its point (point == stop: none).
inline void set_token(FoundValue& value, std::size_t first, std::size_t stop, std::size_t point) {
  // int_part counts a minus: -12.5 from 2 to 7 with its point at 5 has length 5, int_part 3 and
  // decimals 1.
  const int length = static_cast<int>(stop - first);
  value.missing = false;
  value.begin = first;
  value.length = length;
  if (point >= stop) {
    value.int_part = length;
    value.decimals = 0;
  } else if (length > 1) {  // a lone point is 0, with no shape figures
    value.int_part = static_cast<int>(point - first);
    value.decimals = length - value.int_part - 1;
  } else {
    value.int_part = value.decimals = 0;
  }
}

}  // namespace

// first must be the first character of a token, not a caret, since the value is set as not
// missing. Returns the position just past the token.
std::size_t long_token(const ClassMasks* masks, std::size_t first, std::size_t end, FoundValue& value) {
  // The minus is not among these bytes, so the search begins after the first character, and a
  // later minus ends the token: 12-5 stops at the minus.
  const auto rest = [masks](std::size_t i) { return masks[i].digits | masks[i].points; };
  const auto points = [masks](std::size_t i) { return masks[i].points; };
  // The digits and points after the first character; a second point ends the token
  // (and starts the next).
  std::size_t stop = next_clear(rest, first + 1, end);
  // The search begins at first because a token may lead with its point. For 12.5.3 at 0, stop is 6
  // and point 2; the next point, at 4, becomes the stop, leaving 12.5.
  const std::size_t point = next_set(points, first, stop);
  if (point != stop) stop = next_set(points, point + 1, stop);
  set_token(value, first, stop, point);
  return stop;
}

bool has_bit_instructions() {
#ifdef KELVANTO_X86
  static const bool has =
      __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return has;
#else
  return false;
#endif
}

namespace {
// Relaxed order is enough for this flag, as no other data is published through it.
std::atomic<bool> bit_instructions_allowed{true};
}  // namespace

bool use_bit_instructions() {
  return has_bit_instructions() && bit_instructions_allowed.load(std::memory_order_relaxed);
}

// Allowing cannot turn on what the processor lacks. scan_line_values does not read the flag, so it
// takes effect only through callers that ask use_bit_instructions.
void allow_bit_instructions(bool allowed) {
  bit_instructions_allowed.store(allowed, std::memory_order_relaxed);
}

namespace {

// Inlined into both functions below, so that the same scan is compiled once with the bit
// instructions and once without.
[[gnu::always_inline]] inline int scan_into(const ClassMasks* masks, std::size_t begin, std::size_t end,
                                            int max_values, FoundValue* out, bool& extra) {
  return scan_values(
      masks, begin, end, max_values, extra,
      [out](int k, std::size_t first, int length, int int_part, int decimals, bool missing, bool) {
        FoundValue& value = out[k];
        value.missing = missing;
        value.begin = first;
        // A missing value keeps its position but has length 0, so begin + length is not its end.
        value.length = missing ? 0 : length;
        value.int_part = missing ? 0 : int_part;
        value.decimals = missing ? 0 : decimals;
      });
}

KELVANTO_WITH_BIT_INSTRUCTIONS int scan_with_bits(const ClassMasks* masks, std::size_t begin, std::size_t end,
                                                  int max_values, FoundValue* out, bool& extra) {
  return scan_into(masks, begin, end, max_values, out, extra);
}

[[gnu::flatten]] int scan_plain(const ClassMasks* masks, std::size_t begin, std::size_t end, int max_values,
                                FoundValue* out, bool& extra) {
  return scan_into(masks, begin, end, max_values, out, extra);
}

}  // namespace

int scan_line_values(const ClassMasks* masks, std::size_t begin, std::size_t end, int max_values,
                     FoundValue* out, bool& extra, bool with_bit_instructions) {
  // The processor is asked again here, whatever the caller passes, because an instruction it lacks
  // would stop the program.
  if (with_bit_instructions && has_bit_instructions())
    return scan_with_bits(masks, begin, end, max_values, out, extra);
  return scan_plain(masks, begin, end, max_values, out, extra);
}

}  // namespace kelvanto
