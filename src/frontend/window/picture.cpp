/*
 * Does the window's arithmetic on plain buffers and sizes, with no window at hand. render_picture
 * reduces the screen to one palette index a pixel, changed_area compares two such pictures to find
 * what must be redrawn, and place_picture says where and how large the result lands. Text pictures
 * start at row 0 and fill picture_height rows, so the centring is left to place_picture.
 */
#include "frontend/window/picture.h"

#include <algorithm>

#include "emulation/console_font.h"

namespace kelvanto {

int picture_height(const ScreenState& screen) {
  return screen.mode == GRAPHICS_MODE ? SCREEN_HEIGHT : TEXT_ROWS * CELL_HEIGHT;
}

void render_picture(const ScreenState& screen, bool cursor_shown, std::vector<std::uint8_t>& picture) {
  picture.resize(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
  if (screen.mode == GRAPHICS_MODE) {
    std::transform(screen.pixels.begin(), screen.pixels.end(), picture.begin(),
                   [](std::uint8_t index) { return static_cast<std::uint8_t>(index & 15); });
    return;
  }
  // The rows below the text keep whatever they held, so callers must stop at picture_height.
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      const TextCell& cell = screen.cell(column, row);
      const auto& glyph = console_font[static_cast<unsigned char>(cell.ch)];
      const std::uint8_t ink = static_cast<std::uint8_t>(cell.colour & 15);
      const bool cursor_here = cursor_shown && column == screen.cursor_column && row == screen.cursor_row;
      for (int y = 0; y < CELL_HEIGHT; ++y) {
        std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        if (cursor_here && y >= CELL_HEIGHT - 2) bits = 0xFF;
        std::uint8_t* line =
            &picture[static_cast<std::size_t>((row * CELL_HEIGHT + y) * SCREEN_WIDTH + column * CELL_WIDTH)];
        // Unlit dots are written too, which erases the last picture without a separate clearing
        // pass.
        for (int x = 0; x < CELL_WIDTH; ++x) line[x] = (bits & (0x80 >> x)) ? ink : std::uint8_t{0};
      }
    }
  }
}

PicturePlace place_picture(int client_width, int client_height, int height) {
  // Dividing by the full screen height, not by the picture's, keeps the scale steady across a mode
  // change: a 1280 x 800 client gets 1 even for 400 rows, which would fit doubled.
  const int factor = std::max(1, std::min(client_width / SCREEN_WIDTH, client_height / SCREEN_HEIGHT));
  const int shown_width = SCREEN_WIDTH * factor;
  const int shown_height = height * factor;
  // A client smaller than the picture gives negative offsets, so whoever draws must clip.
  return {factor, (client_width - shown_width) / 2, (client_height - shown_height) / 2, shown_width,
          shown_height};
}

ChangedArea changed_area(const std::uint8_t* before, const std::uint8_t* after, int height) {
  int left = SCREEN_WIDTH, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* was = before + y * SCREEN_WIDTH;
    const std::uint8_t* is = after + y * SCREEN_WIDTH;
    const int first = static_cast<int>(std::mismatch(was, was + SCREEN_WIDTH, is).first - was);
    if (first == SCREEN_WIDTH) continue;
    if (top < 0) top = y;
    bottom = y;
    // The backward search needs no bound, since this row is known to differ at first.
    int last = SCREEN_WIDTH - 1;
    while (was[last] == is[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

int initial_factor(int desktop_width, int desktop_height) {
  // Room for the window's frame above the doubled screen.
  constexpr int frame = 40;
  return desktop_width >= 2 * SCREEN_WIDTH && desktop_height >= 2 * SCREEN_HEIGHT + frame ? 2 : 1;
}

}  // namespace kelvanto
