#include "output/field_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kelvanto {
namespace {

// A token's parts: sign, integer digits without leading zeros, digits after the point.
struct TokenDigits {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

TokenDigits split_token(std::string_view token) {
  TokenDigits digits;
  const char* p = token.data();
  const char* const end = p + token.size();
  if (p != end && *p == '-') {
    digits.negative = true;
    ++p;
  }
  while (p != end && *p == '0') ++p;  // leading zeros
  const char* const significant = p;
  while (p != end && *p != '.') ++p;
  digits.whole = {significant, static_cast<std::size_t>(p - significant)};
  if (p != end) digits.fraction = {p + 1, static_cast<std::size_t>(end - p - 1)};
  return digits;
}

// The text of a number field, in pieces: a sign, the integer digits, and for a
// fixed-point field the point, the fraction digits and the zeros that fill it up.
struct FieldPieces {
  bool negative = false;
  std::string_view whole;
  bool point = false;
  std::string_view fraction;
  std::size_t zeros = 0;

  std::size_t length() const {
    return (negative ? 1 : 0) + whole.size() + (point ? 1 : 0) + fraction.size() + zeros;
  }
  void put(char* out) const {
    if (negative) *out++ = '-';
    std::memcpy(out, whole.data(), whole.size());
    out += whole.size();
    if (!point) return;
    *out++ = '.';
    std::memcpy(out, fraction.data(), fraction.size());
    std::memset(out + fraction.size(), '0', zeros);
  }
};

FieldPieces field_pieces(std::string_view token, bool is_integer, int decimals) {
  const TokenDigits digits = split_token(token);
  FieldPieces pieces;
  if (is_integer) {
    // Truncation toward zero: the integer digits alone.
    pieces.negative = digits.negative && !digits.whole.empty();
    pieces.whole = digits.whole.empty() ? std::string_view("0") : digits.whole;
    return pieces;
  }
  const std::size_t places = static_cast<std::size_t>(std::max(decimals, 0));
  pieces.point = true;
  pieces.whole = digits.whole;
  pieces.fraction = digits.fraction.substr(0, places);
  pieces.zeros = places - pieces.fraction.size();
  const bool nonzero =
      !digits.whole.empty() || pieces.fraction.find_first_not_of('0') != std::string_view::npos;
  pieces.negative = digits.negative && nonzero;
  return pieces;
}

}  // namespace

void append_number_field(std::string& line, int width, std::string_view token, bool is_integer,
                         int decimals) {
  const FieldPieces pieces = field_pieces(token, is_integer, decimals);
  const std::size_t length = pieces.length();
  const std::size_t size = std::max(static_cast<std::size_t>(std::max(width, 0)), length);
  const std::size_t at = line.size();
  line.append(size, ' ');
  pieces.put(line.data() + at + (size - length));
}

std::size_t put_number_text(char* field_end, std::string_view token, bool is_integer, int decimals) {
  const FieldPieces pieces = field_pieces(token, is_integer, decimals);
  const std::size_t length = pieces.length();
  pieces.put(field_end - length);
  return length;
}

bool put_number_word(char* field_end, std::string_view token, const char* readable_end, bool is_integer,
                     int decimals) {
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

void append_blank_field(std::string& line, int width) {
  line.append(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

}  // namespace kelvanto
