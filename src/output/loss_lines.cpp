#include "output/loss_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kelvanto {
namespace {

bool is_letter(unsigned char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

SpecialBytes special_bytes_plain(const char* text) {
  SpecialBytes found;
  for (int k = 0; k < 64; ++k) {
    const auto ch = static_cast<unsigned char>(text[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (ch == '"' || ch == '\'') found.quotes |= bit;
    if (ch == ',') found.commas |= bit;
    if (is_letter(ch)) found.letters |= bit;
    if (ch == ' ' || ch == '\t') found.blanks |= bit;
  }
  return found;
}

#ifdef __SSE2__
// A letter is a byte that, with bit 5 set, is at most 25 above 'a'.
inline __m128i letters_of(__m128i x) {
  const __m128i offset = _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset);
}
inline std::uint64_t bits_of(__m128i m, int part) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(m))) << (16 * part);
}
#endif

}  // namespace

std::uint64_t any_special_byte_plain(const char* text) {
  const SpecialBytes found = special_bytes_plain(text);
  return found.quotes | found.commas | found.letters;
}

std::uint64_t any_special_byte(const char* text) {
#ifdef __SSE2__
  std::uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
    const __m128i marks = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\''))),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(',')), letters_of(x)));
    bits |= bits_of(marks, part);
  }
  return bits;
#else
  return any_special_byte_plain(text);
#endif
}

SpecialBytes special_bytes(const char* text) {
#ifdef __SSE2__
  SpecialBytes found;
  for (int part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
    found.quotes |= bits_of(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\''))), part);
    found.commas |= bits_of(_mm_cmpeq_epi8(x, _mm_set1_epi8(',')), part);
    found.letters |= bits_of(letters_of(x), part);
    found.blanks |= bits_of(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))), part);
  }
  return found;
#else
  return special_bytes_plain(text);
#endif
}

namespace {

// The walk of tally_block_losses, with the test for quotes, commas and letters that
// any_special(bytes) makes.
// The lines of a block that hold places: each is handed to check_line_losses once, with
// its number. Where the lines begin and how many come before a place is found only when
// there is one, so that the words without a place cost nothing for it.
class PlaceLines {
 public:
  PlaceLines(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally)
      : text_(text), size_(size), masks_(masks), tally_(tally) {}

  [[gnu::noinline]] void check(std::size_t word, std::uint64_t places) {
    const std::size_t base = word * 64;
    while (places != 0) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(places));
      places &= places - 1;
      const std::size_t at = base + bit;
      if (at < looked_at_until_) continue;
      // The line begins after the last line feed before it, or where the last line
      // looked at ended.
      std::size_t begin = looked_at_until_;
      std::uint64_t feeds = masks_[word].line_feeds & ((std::uint64_t{1} << bit) - 1);
      for (std::size_t w = word;; --w) {
        if (feeds != 0) {
          begin = std::max(begin, w * 64 + 64 - static_cast<std::size_t>(std::countl_zero(feeds)));
          break;
        }
        if (w == 0 || w * 64 <= looked_at_until_) break;
        feeds = masks_[w - 1].line_feeds;
      }
      for (; counted_words_ < word; ++counted_words_)
        feeds_before_ += std::popcount(masks_[counted_words_].line_feeds);
      const std::int64_t number =
          feeds_before_ + std::popcount(masks_[word].line_feeds & ((std::uint64_t{1} << bit) - 1)) + 1;
      const std::size_t end = next_set([this](std::size_t i) { return masks_[i].line_feeds; }, at, size_);
      check_line_losses(std::string_view(text_ + begin, end - begin), number, tally_);
      looked_at_until_ = end + 1;
    }
  }

 private:
  const char* text_;
  std::size_t size_;
  const ClassMasks* masks_;
  LossTally& tally_;
  std::size_t looked_at_until_ = 0;  // the lines before this are dealt with
  std::size_t counted_words_ = 0;    // the line feeds of the words before it are counted
  std::int64_t feeds_before_ = 0;
};

// The walk of tally_block_losses, with the test for quotes, commas and letters that
// any_special(bytes) makes.
template <typename AnySpecial>
[[gnu::always_inline]] inline void tally_words(const char* text, std::size_t size, const ClassMasks* masks,
                                               LossTally& tally, AnySpecial any_special) {
  PlaceLines lines(text, size, masks, tally);
  // Of the word before: its masks, and whether a comma and blanks run into this one.
  std::uint64_t digits_before = 0, zeros_before = 0, minus_before = 0, token_before = 0;
  std::uint64_t comma_carry = 0;
  const auto step = [&](std::size_t w, const char* bytes, std::uint64_t valid) KELVANTO_INLINE {
    const ClassMasks& m = masks[w];
    const std::uint64_t token = m.digits | m.points | m.minus;
    // Bit k: byte k - 1 (or k - 2) is a digit, and so on, across the words.
    const std::uint64_t digit_1 = (m.digits << 1) | (digits_before >> 63);
    const std::uint64_t digit_2 = (m.digits << 2) | (digits_before >> 62);
    const std::uint64_t minus_1 = (m.minus << 1) | (minus_before >> 63);
    const std::uint64_t zero_1 = (m.zeros << 1) | (zeros_before >> 63);
    const std::uint64_t token_2 = (token << 2) | (token_before >> 62);
    digits_before = m.digits;
    zeros_before = m.zeros;
    minus_before = m.minus;
    token_before = token;
    // Where a place of a kind ends: a digit after a minus after a digit; a digit after a
    // 0 that begins a token.
    std::uint64_t places = m.digits & ((minus_1 & digit_2) | (zero_1 & ~token_2));
    if ((any_special(bytes) & valid) != 0 || comma_carry != 0) [[unlikely]] {
      SpecialBytes special = special_bytes(bytes);
      special.quotes &= valid;
      special.commas &= valid;
      special.letters &= valid;
      special.blanks &= valid;
      // A comma reached from a comma over blanks alone: the sum carries each comma's
      // next bit through the blanks after it, onto the byte that stops them.
      const std::uint64_t after_comma = (special.commas << 1) | comma_carry;
      const std::uint64_t sum = special.blanks + after_comma;
      const std::uint64_t carried_out = sum < special.blanks ? 1 : 0;
      // A letter right after a digit may begin letters that join two values.
      places |= special.quotes | (sum & ~special.blanks & special.commas) | (special.letters & digit_1);
      comma_carry = (special.commas >> 63) | carried_out;
    }
    places &= valid;
    if (places != 0) [[unlikely]]
      lines.check(w, places);
  };
  const std::size_t whole = size / 64;
  for (std::size_t w = 0; w < whole; ++w) step(w, text + w * 64, ~std::uint64_t{0});
  if (size % 64 != 0) {
    // The last bytes are looked at in a copy, so that nothing past the text is read.
    alignas(16) char tail[64] = {};
    std::memcpy(tail, text + whole * 64, size % 64);
    step(whole, tail, (std::uint64_t{1} << (size % 64)) - 1);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The bytes looked up by their halves: the table of the high half and that of the low
// half share a bit for the quotes and the comma (0x22, 0x27, 0x2C), for the letters
// 0x41 to 0x4F and 0x61 to 0x6F, and for the letters 0x50 to 0x5A and 0x70 to 0x7A.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t any_special_avx2(const char* text) {
  const __m256i high_table = _mm256_setr_epi8(0, 0, 1, 0, 2, 4, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                              0, 0, 1, 0, 2, 4, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i low_table = _mm256_setr_epi8(4, 6, 7, 6, 6, 6, 6, 7, 6, 6, 6, 2, 3, 2, 2, 2,  //
                                             4, 6, 7, 6, 6, 6, 6, 7, 6, 6, 6, 2, 3, 2, 2, 2);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  std::uint64_t plain = 0;
  for (int part = 0; part < 2; ++part) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32 * part));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i both =
        _mm256_and_si256(_mm256_shuffle_epi8(high_table, high), _mm256_shuffle_epi8(low_table, low));
    const __m256i none = _mm256_cmpeq_epi8(both, _mm256_setzero_si256());
    plain |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(none)))
             << (32 * part);
  }
  return ~plain;
}

struct AnySpecialAvx2 {
  [[gnu::target("avx2")]] std::uint64_t operator()(const char* text) const { return any_special_avx2(text); }
};

[[gnu::target("avx2"), gnu::noinline]] std::uint64_t any_special_avx2_call(const char* text) {
  return any_special_avx2(text);
}

[[gnu::target("avx2,popcnt,bmi,bmi2"), gnu::flatten]] void tally_words_avx2(const char* text,
                                                                            std::size_t size,
                                                                            const ClassMasks* masks,
                                                                            LossTally& tally) {
  tally_words(text, size, masks, tally, AnySpecialAvx2{});
}

bool has_avx2() { return __builtin_cpu_supports("avx2") && has_bit_instructions(); }
#endif

}  // namespace

std::uint64_t any_special_byte_avx2(const char* text) {
#if defined(__x86_64__) || defined(__i386__)
  if (has_avx2()) return any_special_avx2_call(text);
#endif
  return any_special_byte(text);
}

void tally_block_losses(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = has_avx2();
  if (avx2) return tally_words_avx2(text, size, masks, tally);
#endif
  tally_words(text, size, masks, tally, [](const char* bytes) { return any_special_byte(bytes); });
}

}  // namespace kelvanto
