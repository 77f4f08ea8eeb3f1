#include "output/value_scan.h"

namespace kelvanto {

namespace {

// Sets value from a token's place and its point (point == stop: none).
inline void set_token(FoundValue& value, std::size_t first, std::size_t stop, std::size_t point) {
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

std::size_t long_token(const ClassMasks* masks, std::size_t first, std::size_t end, FoundValue& value) {
  const auto rest = [masks](std::size_t i) { return masks[i].digits | masks[i].points; };
  const auto points = [masks](std::size_t i) { return masks[i].points; };
  // The digits and points after the first character; a second point ends the token
  // (and starts the next).
  std::size_t stop = next_clear(rest, first + 1, end);
  const std::size_t point = next_set(points, first, stop);
  if (point != stop) stop = next_set(points, point + 1, stop);
  set_token(value, first, stop, point);
  return stop;
}

}  // namespace kelvanto
