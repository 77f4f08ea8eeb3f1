/*
 * Turns each byte by itself into one to four printable ASCII characters.
 */
#include "frontend/terminal/visible_text.h"

namespace kelvanto {

std::string visible_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char ch : text) {
    unsigned byte = static_cast<unsigned char>(ch);
    // The low seven bits then pass through the tests below, so 0x9B becomes 0x1B and shows as
    // M-^[.
    if (byte >= 0x80) {
      shown += "M-";
      byte -= 0x80;
    }
    if (byte < 0x20) {
      shown += '^';
      shown += static_cast<char>(byte + '@');
    } else if (byte == 0x7F) {
      shown += "^?";
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

}  // namespace kelvanto
