#include "output/field_value.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelvanto {
namespace {

// Digits from the first to the last that is not 0.
int significant_digits(std::string_view digits_and_point) {
  int count = 0, first = -1, last = -1;
  for (char ch : digits_and_point) {
    if (ch == '.') continue;
    if (ch != '0') {
      if (first < 0) first = count;
      last = count;
    }
    ++count;
  }
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

FieldValue field_value(std::string_view field) {
  FieldValue result;
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    result.missing = true;
    return result;
  }
  const std::string text(field.substr(start));
  result.beyond_exact_digits = significant_digits(text[0] == '-' ? text.substr(1) : text) > 15;
  errno = 0;
  result.value = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(result.value) != HUGE_VAL) {
    // So small that no double but 0 or one of a few digits is near it: no number stands
    // for it. A number beyond every double is infinite.
    result.value = std::nan("");
  }
  return result;
}

#ifdef __SSE2__

FieldValue fixed_field_value(std::string_view field, int decimals) {
  const unsigned width = static_cast<unsigned>(field.size());
  if (width > FIELD_READ_BEFORE || decimals < 0 || decimals >= static_cast<int>(FIELD_READ_BEFORE))
    return field_value(field);
  // The 16 bytes that end with the field, byte i as bit i of each mask; the bytes before
  // the field count as blanks.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data() + width - 16));
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i inside =
      _mm_cmpgt_epi8(places, _mm_set1_epi8(static_cast<char>(15 - static_cast<int>(width))));
  const __m128i digit_bytes =
      _mm_and_si128(inside, _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1))));
  const unsigned in_field = static_cast<unsigned>(_mm_movemask_epi8(inside));
  const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit_bytes));
  const unsigned blanks =
      (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) & in_field) |
      (~in_field & 0xFFFFu);
  const unsigned minus =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')))) & in_field;
  const unsigned point =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) & in_field;
  if (blanks == 0xFFFFu) return FieldValue{true, 0, false};
  // Blanks first, then at most one minus sign, then digits with the point where the
  // decimals put it and only digits after it; at most 15 digits, so not 16 bytes of them.
  const unsigned point_wanted = decimals == 0 ? 0 : 1u << (15 - decimals);
  const unsigned rest = 0xFFFFu & ~(blanks | minus);
  if ((blanks & (blanks + 1)) != 0 || (minus != 0 && minus != blanks + 1) || point != point_wanted ||
      (digits | point) != rest || digits == 0 || digits == 0xFFFFu)
    return field_value(field);
  // The digits as bytes 0 to 9, every other byte 0; the bytes before the point move up
  // over it, so that the bytes hold the digits of one whole number.
  std::uint64_t half[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(half),
                   _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), digit_bytes));
  std::uint64_t first = half[0], second = half[1];
  if (decimals > 0) {
    const int at = 15 - decimals;  // the point's byte
    if (at >= 8) {
      const std::uint64_t below = (std::uint64_t{1} << (8 * (at - 8))) - 1;
      second = (second & ~below) | ((second & below) << 8) | (first >> 56);
      first <<= 8;
    } else {
      const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
      first = (first & ~below) | ((first & below) << 8);
    }
  }
  // Eight digits of a word, its first byte the most significant, as one number.
  const auto eight_digits = [](std::uint64_t word) {
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
  };
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const std::uint64_t whole = eight_digits(first) * 100000000u + eight_digits(second);
  double value = static_cast<double>(whole) / powers[decimals];
  if (minus != 0) value = -value;
  return FieldValue{false, value, false};
}

#else

FieldValue fixed_field_value(std::string_view field, int) { return field_value(field); }

#endif

}  // namespace kelvanto
