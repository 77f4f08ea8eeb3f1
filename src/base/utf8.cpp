#include "base/utf8.h"

namespace kelvanto {

std::optional<Utf8Character> utf8_character(std::string_view text, std::size_t at) {
  const std::size_t length = utf8_lead_length(text[at]);
  if (length == 0 || length > text.size() - at) return std::nullopt;
  // The lead byte keeps 7, 5, 4 or 3 bits of the code; each continuation byte gives 6.
  const auto lead = static_cast<unsigned char>(text[at]);
  char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (!is_utf8_continuation(text[at + k])) return std::nullopt;
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
  }
  // The smallest code each length is the shortest form of.
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
  return Utf8Character{code, length};
}

}  // namespace kelvanto
