#pragma once

#include <array>
#include <cstdint>

#include "platform/video_device.h"

namespace kelvanto {

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;
inline constexpr int CELL_WIDTH = 8;
inline constexpr int CELL_HEIGHT = 16;
inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;
inline constexpr int GRAPHICS_ROWS = SCREEN_HEIGHT / CELL_HEIGHT;  // 30
// The colour in which console characters appear (light grey).
inline constexpr std::uint8_t CONSOLE_COLOUR = 7;

struct TextCell {
  char ch = ' ';
  std::uint8_t colour = CONSOLE_COLOUR;
  bool operator==(const TextCell&) const = default;
};

// The emulated display: the mode in force, the framebuffer of the graphics mode, the
// cells of the text mode, the cursor, and the console's line state, which a mode set
// resets. Frontends show it; tests read it.
struct ScreenState {
  int mode = TEXT_MODE;
  std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
  std::array<TextCell, TEXT_COLUMNS * TEXT_ROWS> cells{};
  int cursor_column = 0;
  int cursor_row = 0;
  bool console_line_open = false;
  bool console_break_pending = false;
  // Off for a harness that needs the text screen and the events but no framebuffer:
  // the devices then neither draw nor clear nor scroll pixels.
  bool pixels_kept = true;
  // Advances whenever anything visible changes, so a frontend presents only then.
  std::uint64_t generation = 0;

  int rows() const { return mode == GRAPHICS_MODE ? GRAPHICS_ROWS : TEXT_ROWS; }
  std::uint8_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]; }
  const TextCell& cell(int column, int row) const {
    return cells[static_cast<std::size_t>(row * TEXT_COLUMNS + column)];
  }
  TextCell& cell(int column, int row) { return cells[static_cast<std::size_t>(row * TEXT_COLUMNS + column)]; }
};

}  // namespace kelvanto
