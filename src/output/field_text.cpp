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
    // An empty piece may have no characters behind it at all: nothing is copied then.
    if (!whole.empty()) std::memcpy(out, whole.data(), whole.size());
    out += whole.size();
    if (!point) return;
    *out++ = '.';
    if (!fraction.empty()) std::memcpy(out, fraction.data(), fraction.size());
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

void append_blank_field(std::string& line, int width) {
  line.append(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

}  // namespace kelvanto
