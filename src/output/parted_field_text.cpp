/*
 * Walks a numeric token with a small state machine whose position and digit counts outlast each
 * call, so a part may end at any byte. Measuring and putting share that walk and differ only in
 * whether there is an output. Nothing resets the counts, so each pass over a token needs a fresh
 * object.
 */
#include "output/parted_field_text.h"

#include <algorithm>

namespace kelvanto {

TextSize PartedFieldText::size() const {
  TextSize size;
  if (is_integer_) {
    size.negative = minus_ && whole_ > 0;  // 0 has no minus
    size.length = static_cast<std::uint32_t>((size.negative ? 1 : 0) + std::max<std::size_t>(whole_, 1));
  } else {
    // Only decimals that are kept count: -0.04 with one place gives .0, length 2, no minus.
    size.negative = minus_ && (whole_ > 0 || nonzero_fraction_);
    size.length = static_cast<std::uint32_t>((size.negative ? 1 : 0) + whole_ + 1 + places_);
  }
  return size;
}

void PartedFieldText::start(const TextSize& size, LinePieces& out) {
  if (size.negative) out.put("-", 1);
}

void PartedFieldText::take(std::string_view part, LinePieces* out) {
  // The scan gives a token as a first character (a digit, the point or the minus),
  // then digits and at most one point.
  std::size_t k = 0;
  const std::size_t n = part.size();
  const auto point = [&] {
    at_ = At::fraction;
    ++k;
    if (out != nullptr && !is_integer_) out->put(".", 1);
  };
  while (k < n) {
    switch (at_) {
      case At::start:
        if (part[k] == '-') {
          minus_ = true;
          ++k;
        }
        at_ = At::leading;
        break;
      case At::leading:
        while (k < n && part[k] == '0') ++k;
        // Still in the leading zeros, so 00 followed by 07 goes on skipping and writes just 7.
        if (k == n) return;
        if (part[k] == '.')
          point();
        else
          at_ = At::whole;
        break;
      case At::whole: {
        const std::size_t end = std::min(part.find('.', k), n);
        if (out != nullptr) out->put(part.data() + k, end - k);
        whole_ += end - k;
        k = end;
        if (k < n) point();
        break;
      }
      case At::fraction: {
        // A whole-number field has no decimals; a fixed-point field as many as its places.
        if (is_integer_) return;
        // Further decimals are cut, not rounded; fraction_ never passes places_, so the unsigned
        // difference cannot wrap.
        const std::size_t count = std::min(n - k, places_ - fraction_);
        const std::string_view digits = part.substr(k, count);
        if (digits.find_first_not_of('0') != std::string_view::npos) nonzero_fraction_ = true;
        if (out != nullptr) out->put(digits.data(), digits.size());
        fraction_ += count;
        return;
      }
    }
  }
}

TextSize PartedFieldText::finish(LinePieces& out) {
  if (is_integer_) {
    if (whole_ == 0) out.put("0", 1);
  } else {
    // A point in the token was already put by take; 25 with two places gets its point here, then
    // 00.
    if (at_ != At::fraction) out.put(".", 1);
    out.fill('0', places_ - fraction_);
  }
  return size();
}

}  // namespace kelvanto
