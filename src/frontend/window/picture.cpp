#include "frontend/window/picture.h"

#include <algorithm>

#include "platform/console_font.h"
#include "platform/palette.h"

namespace kelvanto {

int picture_height(const ScreenState& screen) {
  return screen.mode == GRAPHICS_MODE ? SCREEN_HEIGHT : TEXT_ROWS * CELL_HEIGHT;
}

void render_picture(const ScreenState& screen, bool cursor_shown, std::vector<std::uint32_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
  if (screen.mode == GRAPHICS_MODE) {
    std::transform(screen.pixels.begin(), screen.pixels.end(), rgb.begin(),
                   [](std::uint8_t index) { return vga_palette[index & 15]; });
    return;
  }
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      const TextCell& cell = screen.cell(column, row);
      const auto& glyph = console_font[static_cast<unsigned char>(cell.ch)];
      const std::uint32_t ink = vga_palette[cell.colour & 15];
      const bool cursor_here = cursor_shown && column == screen.cursor_column && row == screen.cursor_row;
      for (int y = 0; y < CELL_HEIGHT; ++y) {
        std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        if (cursor_here && y >= CELL_HEIGHT - 2) bits = 0xFF;
        std::uint32_t* line = &rgb[static_cast<std::size_t>((row * CELL_HEIGHT + y) * SCREEN_WIDTH + column * CELL_WIDTH)];
        for (int x = 0; x < CELL_WIDTH; ++x) line[x] = (bits & (0x80 >> x)) ? ink : vga_palette[0];
      }
    }
  }
}

PicturePlace place_picture(int client_width, int client_height, int height) {
  const int factor = std::max(1, std::min(client_width / SCREEN_WIDTH, client_height / SCREEN_HEIGHT));
  const int shown_width = SCREEN_WIDTH * factor;
  const int shown_height = height * factor;
  return {factor, (client_width - shown_width) / 2, (client_height - shown_height) / 2, shown_width, shown_height};
}

int initial_factor(int desktop_width, int desktop_height) {
  // Room for the window's frame above the doubled screen.
  constexpr int frame = 40;
  return desktop_width >= 2 * SCREEN_WIDTH && desktop_height >= 2 * SCREEN_HEIGHT + frame ? 2 : 1;
}

}  // namespace kelvanto
