/*
 * Turns the emulated screen into opaque four-byte pixels, written straight into the caller's
 * buffer. Both modes send their colour indexes through put_colour, the one place that reads the
 * palette. The graphics mode copies the framebuffer pixel for pixel, while the text mode blackens
 * the buffer first and then sets just the lit dots of each cell.
 */
#include "frontend/web/web_picture.h"

#include "emulation/console_font.h"
#include "emulation/palette.h"

namespace kelvanto {
namespace {

constexpr int TEXT_TOP = (SCREEN_HEIGHT - TEXT_ROWS * CELL_HEIGHT) / 2;

void put_colour(std::uint8_t* pixel, std::uint8_t index) {
  const std::uint32_t rgb = vga_palette[index & 15u];
  pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
  pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
  pixel[2] = static_cast<std::uint8_t>(rgb);
  pixel[3] = 255;
}

}  // namespace

void render_rgba(const ScreenState& screen, bool cursor_shown, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT * 4));
  if (screen.mode == GRAPHICS_MODE) {
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) put_colour(&rgba[i * 4], screen.pixels[i]);
    return;
  }
  // An already full-size buffer keeps its old contents through resize, and the cells below skip
  // their unlit dots, so without this the previous picture would show through.
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) put_colour(&rgba[i * 4], 0);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      const TextCell& cell = screen.cell(column, row);
      const auto& glyph = console_font[static_cast<unsigned char>(cell.ch)];
      const bool cursor_here = cursor_shown && column == screen.cursor_column && row == screen.cursor_row;
      for (int y = 0; y < CELL_HEIGHT; ++y) {
        std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        if (cursor_here && y >= CELL_HEIGHT - 2) bits = 0xFF;
        // Row 2, column 3, y 0 starts at pixel (40 + 32) * 640 + 24 = 46104, byte 184416.
        std::uint8_t* line = &rgba[static_cast<std::size_t>(
            ((TEXT_TOP + row * CELL_HEIGHT + y) * SCREEN_WIDTH + column * CELL_WIDTH) * 4)];
        for (int x = 0; x < CELL_WIDTH; ++x)
          if (bits & (0x80 >> x)) put_colour(line + x * 4, cell.colour);
      }
    }
  }
}

}  // namespace kelvanto
