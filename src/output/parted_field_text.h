#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/line_pieces.h"

namespace kelvanto {

// The length of a value's text in its field and whether it begins with a minus.
struct TextSize {
  std::uint32_t length = 0;  // 0: no text (no token); a text is no longer than its field
  bool negative = false;
  bool operator==(const TextSize&) const = default;
};

// The text of a value in its field (field_text) from a token that is not held whole:
// its bytes come in parts, in order. A text stands right-justified, so its length must
// be known before its first byte is put: the parts are taken once to measure the text
// (measure, then size), and again to put it (start, put, finish), each part's share of
// the text as the part comes. Both follow the token through its pieces: the minus, the
// leading zeros of the integer part (not written), its other digits, the point and the
// decimals (in a whole-number field neither is written).
class PartedFieldText {
 public:
  PartedFieldText(bool is_integer, int decimals)
      : is_integer_(is_integer), places_(decimals > 0 ? decimals : 0) {}

  void measure(std::string_view part) { take(part, nullptr); }
  // The text's size, from the parts measured.
  TextSize size() const;

  // Begins the text of a token whose measured size is size (its minus, if any).
  void start(const TextSize& size, LinePieces& out);
  void put(std::string_view part, LinePieces& out) { take(part, &out); }
  // Ends the text: a 0 for an empty integer part of a whole number, the point and the
  // zeros that fill the decimals of a fixed-point field. Returns the size of the text
  // the parts gave, to be compared with the size it started with.
  TextSize finish(LinePieces& out);

 private:
  void take(std::string_view part, LinePieces* out);

  bool is_integer_;
  std::size_t places_;
  // Where the token is: before its first byte, in the integer part's leading zeros
  // (the minus passed), in its other integer digits, after its point.
  enum class At { start, leading, whole, fraction } at_ = At::start;
  bool minus_ = false;
  std::size_t whole_ = 0;     // integer digits after the leading zeros
  std::size_t fraction_ = 0;  // decimals within the field's places
  bool nonzero_fraction_ = false;
};

}  // namespace kelvanto
