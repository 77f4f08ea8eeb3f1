/*
 * Cuts a data line into values, measures their tokens and builds the text each value has in its
 * field. next_value passes the token it finds to token_shape; widen folds that shape into a
 * variable's maxima and settles the width, and token_fits runs the same widen on a trial copy.
 * field_text returns views into the token, so its characters must stay alive until put has copied
 * them.
 */
#include "output/conversion_rules.h"

#include <algorithm>
#include <cstring>

namespace kelvanto {

TokenShape token_shape(std::string_view token) {
  TokenShape shape;
  shape.length = static_cast<int>(token.size());
  const std::size_t point = token.find('.');
  if (point == std::string_view::npos) {
    shape.int_part = shape.length;
  } else if (token.size() > 1) {  // a lone point is 0, with no integer part or decimals
    shape.int_part = static_cast<int>(point);
    shape.decimals = shape.length - shape.int_part - 1;
  }
  return shape;
}

LineValue next_value(std::string_view line, std::size_t from) {
  LineValue value;
  std::size_t at = from;
  while (at < line.size() && char_kind(line[at]) == CharKind::separator) ++at;
  if (at >= line.size()) {
    // A start past the end of the line is kept, so the position never moves back.
    value.begin = value.end = std::max(from, line.size());
    return value;
  }
  value.found = true;
  value.begin = at;
  if (char_kind(line[at]) == CharKind::caret) {
    value.missing = true;
    value.end = at + 1;
    return value;
  }
  // After a minus the point is still to come, so "-.5" is one token; after a first point, ".5."
  // ends before the second.
  bool has_point = line[at] == '.';
  ++at;  // the first character: a digit, the point or the minus
  for (; at < line.size(); ++at) {
    const CharKind kind = char_kind(line[at]);
    if (kind == CharKind::digit) continue;
    if (kind == CharKind::point && !has_point) {
      has_point = true;
      continue;
    }
    break;  // a separator, a caret, a minus or a second point
  }
  value.end = at;
  value.shape = token_shape(line.substr(value.begin, value.end - value.begin));
  return value;
}

void widen(FieldMaxima& maxima, const TokenShape& shape) {
  maxima.width = std::max(maxima.width, shape.length);
  maxima.int_part = std::max(maxima.int_part, shape.int_part);
  maxima.decimals = std::max(maxima.decimals, shape.decimals);
  // Settling comes after all three maxima are updated: ".5" gives width 2, then "-12" gives 3 + 1
  // + 1 = 5.
  maxima.width = settled_width(maxima.width, maxima.int_part, maxima.decimals);
}

int settled_width(int width, int int_part, int decimals) {
  return decimals > 0 ? std::max(width, int_part + decimals + 1) : width;
}

bool token_fits(const TokenShape& shape, int width, int decimals) {
  // The field's longest integer part is not known here, so it starts at 0 and only the token's own
  // counts: "12345.5" in width 8 with 2 decimals needs 5 + 2 + 1 = 8 and fits.
  FieldMaxima maxima{width, 0, decimals};
  widen(maxima, shape);
  return maxima.width == width && maxima.decimals == decimals;
}

std::size_t FieldText::length() const {
  // Must count exactly what put writes, since put checks no bounds and adds no terminator.
  return (negative ? 1 : 0) + whole.size() + (point ? 1 : 0) + fraction.size() + zeros;
}

void FieldText::put(char* out) const {
  if (negative) *out++ = '-';
  // An empty piece may have no characters behind it at all: nothing is copied then.
  if (!whole.empty()) std::memcpy(out, whole.data(), whole.size());
  out += whole.size();
  if (!point) return;
  *out++ = '.';
  if (!fraction.empty()) std::memcpy(out, fraction.data(), fraction.size());
  std::memset(out + fraction.size(), '0', zeros);
}

FieldText field_text(std::string_view token, bool is_integer, int decimals) {
  // The token's parts: a minus, the integer digits after any leading zeros, the digits
  // after the point.
  std::size_t at = 0;
  const bool minus = !token.empty() && token[0] == '-';
  if (minus) ++at;
  while (at < token.size() && token[at] == '0') ++at;
  const std::size_t point = std::min(token.find('.', at), token.size());
  const std::string_view whole = token.substr(at, point - at);
  const std::string_view fraction = point < token.size() ? token.substr(point + 1) : std::string_view{};

  FieldText text;
  if (is_integer) {
    // The sign is decided after truncation, so "-.5" becomes 0 without a minus.
    text.negative = minus && !whole.empty();
    text.whole = whole.empty() ? std::string_view("0") : whole;
    return text;
  }
  const std::size_t places = static_cast<std::size_t>(std::max(decimals, 0));
  text.point = true;
  text.whole = whole;
  // Surplus decimals are cut, not rounded: "1.259" with 2 places keeps "25". The cut also keeps
  // the subtraction below from wrapping.
  text.fraction = fraction.substr(0, places);
  text.zeros = places - text.fraction.size();
  // Only the kept decimals count: "-0.001" with 2 places is .00, without a minus.
  const bool nonzero = !whole.empty() || text.fraction.find_first_not_of('0') != std::string_view::npos;
  text.negative = minus && nonzero;
  return text;
}

}  // namespace kelvanto
