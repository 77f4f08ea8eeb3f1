/*
 * Flushes unread terminal input and reduces UTF-8 text to Latin-1 bytes.
 */
#include "frontend/window/typed_text.h"

#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "base/utf8.h"

namespace kelvanto {

void discard_typed_text() {
  // A pipe or file as standard input is left alone.
  if (isatty(STDIN_FILENO) == 1) tcflush(STDIN_FILENO, TCIFLUSH);
}

std::string latin1_from_utf8(const char* text) {
  const std::string_view typed(text);
  std::string result;
  for (std::size_t at = 0; at < typed.size();) {
    const auto character = utf8_character(typed, at);
    if (!character) {
      // Skip one byte only, so a valid character right after it survives.
      ++at;
      continue;
    }
    const char32_t code = character->code;
    // C3 A9 decodes to U+00E9 and is stored as E9.
    if (code >= 0x20 && code <= 0xFF && code != 0x7F) result += static_cast<char>(code);
    at += character->length;
  }
  return result;
}

}  // namespace kelvanto
