#include "ui/message.h"

#include "base/limits.h"
#include "ui/display.h"
#include "ui/font.h"

namespace kelvanto {

void draw_message(Ui& ui, int x, int y, int colour, std::string_view text) {
  set_cursor(ui, 5, 8);
  std::size_t length = 0;
  while (length < text.size() && length < static_cast<std::size_t>(MESSAGE_LENGTH) &&
         text[length] != TERMINATOR)
    ++length;
  const std::string_view drawn = text.substr(0, length);
  int pen = x;
  // A device that keeps no picture gets the message as an event only.
  for (char ch : ui.video.keeps_pixels() ? drawn : std::string_view()) {
    const unsigned code = static_cast<unsigned char>(ch);
    // Codes without an entry (0 and above 150) come from document text; they are
    // drawn with the fallback glyph like every code without a font row.
    const Glyph glyph = code >= 1 && code <= 150 ? ui.glyph_table[code - 1] : fallback_glyph();
    const int w = glyph.width;
    for (int j = 2; j <= 13; ++j) {
      int p = glyph.rows[static_cast<std::size_t>(j - 2)];
      for (int k = 1; k <= w + 2; ++k) {
        const int m = 1 << (w + 2 - k);
        if (p >= m) {
          put_pixel(ui, pen + k, y + j, colour);
          p -= m;
        }
      }
    }
    pen += code == '_' ? w : w + 2;
  }
  ui.events.message_drawn(x, y, colour, drawn);
}

}  // namespace kelvanto
