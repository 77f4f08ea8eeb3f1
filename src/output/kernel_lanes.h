// The vector operations of one build of the passes' kernels (output/pass_kernels_body.h),
// in that build's namespace: the build's compiler flags say which registers it has.
// Included by the kernel bodies only.
#pragma once

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvanto::KELVANTO_KERNEL_TARGET {
namespace {

// The vector compares of the build, as many bytes at a time as its registers hold.
#if defined(__AVX2__)
struct Lanes {
  using Vector = __m256i;
  static constexpr int WIDTH = 32;
  static Vector load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static Vector all(char ch) { return _mm256_set1_epi8(ch); }
  static Vector minus(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
  static Vector least(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static Vector same(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  // Each byte's entry of a table of 16 bytes (the same 16 in both halves), by its high
  // or its low four bits.
  static constexpr bool NIBBLE_LOOKUP = true;
  static Vector table(const unsigned char (&entries)[16]) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
    return _mm256_broadcastsi128_si256(half);
  }
  static Vector by_high_nibble(Vector table, Vector x) {
    return _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(x, 4), all(0x0F)));
  }
  static Vector by_low_nibble(Vector table, Vector x) {
    return _mm256_shuffle_epi8(table, _mm256_and_si256(x, all(0x0F)));
  }
  static std::uint64_t bits(Vector m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); }
};
#elif defined(__SSE2__)
struct Lanes {
  using Vector = __m128i;
  static constexpr int WIDTH = 16;
  static Vector load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static Vector all(char ch) { return _mm_set1_epi8(ch); }
  static Vector minus(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static Vector least(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static Vector same(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static constexpr bool NIBBLE_LOOKUP = false;  // SSE2 has no byte shuffle
  static std::uint64_t bits(Vector m) { return static_cast<std::uint16_t>(_mm_movemask_epi8(m)); }
};
#endif

}  // namespace
}  // namespace kelvanto::KELVANTO_KERNEL_TARGET
