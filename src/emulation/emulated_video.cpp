#include "emulation/emulated_video.h"

namespace kelvanto {

void EmulatedVideo::set_video_mode(int mode) {
  // Modes other than the two the program uses are shown as the text mode.
  screen.mode = mode == GRAPHICS_MODE ? GRAPHICS_MODE : TEXT_MODE;
  if (screen.pixels_kept) screen.pixels.fill(0);
  screen.cells.fill(TextCell{});
  screen.cursor_column = 0;
  screen.cursor_row = 0;
  screen.console_line_open = false;
  screen.console_break_pending = false;
  ++screen.generation;
  events.video_mode_set(mode);
}

void EmulatedVideo::put_pixel(int x, int y, int colour) {
  if (screen.mode != GRAPHICS_MODE || !screen.pixels_kept) return;
  if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return;
  screen.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = static_cast<std::uint8_t>(colour & 15);
  ++screen.generation;
}

void EmulatedVideo::set_cursor(int column, int row) {
  // The hardware keeps the cursor inside the grid.
  screen.cursor_column = column < TEXT_COLUMNS ? column : TEXT_COLUMNS - 1;
  screen.cursor_row = row < screen.rows() ? row : screen.rows() - 1;
  ++screen.generation;
}

}  // namespace kelvanto
