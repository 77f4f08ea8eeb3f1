/*
 * Shows console text at the cursor of the shared screen state, as cells in text mode and as pixels
 * in graphics mode, and reads typed lines. Writing and reading both first make the line break
 * still owed, then paint character by character, wrapping and scrolling as needed. The line flags
 * live in the screen state because a mode set by the video device resets them.
 */
#include "emulation/emulated_console.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "emulation/console_font.h"

namespace kelvanto {
namespace {

// The eight pixels of each possible glyph row, in the console's colour: a cell is
// painted with one copy per row.
using RowPixels = std::array<std::uint8_t, CELL_WIDTH>;
const std::array<RowPixels, 256> row_pixels = [] {
  std::array<RowPixels, 256> table{};
  // Bit 7 is the leftmost pixel: the row byte 0xC0 gives 7 7 0 0 0 0 0 0.
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < CELL_WIDTH; ++x)
      table[static_cast<std::size_t>(bits)][static_cast<std::size_t>(x)] =
          (bits & (0x80 >> x)) ? CONSOLE_COLOUR : 0;
  return table;
}();

}  // namespace

void EmulatedConsole::write(std::string_view text, bool ends_line) {
  emit_pending_break();
  // Only the first write of a line loses a character: after " third" with the line left open, "!"
  // is shown whole. An empty text is left alone, as it has no character to remove.
  if (!screen.console_line_open && !text.empty()) text.remove_prefix(1);  // carriage control
  for (char ch : text) show_char(ch);
  if (!text.empty()) events.console_shown(text);
  screen.console_line_open = !ends_line;
  // The break is only noted, so the cursor stays on the finished line and a full screen does not
  // scroll until something follows.
  screen.console_break_pending = ends_line;
  ++screen.generation;
}

std::optional<std::string> EmulatedConsole::read_line() {
  emit_pending_break();
  // The input gets this console to echo through while the user types; text it reports as not
  // echoed is painted afterwards.
  std::optional<TypedLine> typed = input.read_line(*this);
  if (!typed) return std::nullopt;
  if (!typed->echoed)
    for (char ch : typed->text) show_char(ch);
  new_line();  // Enter
  screen.console_line_open = false;
  screen.console_break_pending = false;
  ++screen.generation;
  events.console_line_read(typed->text);
  return std::move(typed->text);
}

void EmulatedConsole::echo_char(char ch) {
  show_char(ch);
  ++screen.generation;
}

void EmulatedConsole::echo_backspace() {
  // An answer that wrapped can be erased only back to the start of the current row.
  if (screen.cursor_column == 0) return;
  --screen.cursor_column;
  paint_cell(screen.cursor_column, screen.cursor_row, ' ');
  ++screen.generation;
}

void EmulatedConsole::emit_pending_break() {
  if (!screen.console_break_pending) return;
  screen.console_break_pending = false;
  new_line();
  events.console_line_break();
}

void EmulatedConsole::new_line() {
  screen.cursor_column = 0;
  if (screen.cursor_row + 1 >= screen.rows()) {
    scroll_up();
    screen.cursor_row = screen.rows() - 1;
  } else {
    ++screen.cursor_row;
  }
}

void EmulatedConsole::show_char(char ch) {
  paint_cell(screen.cursor_column, screen.cursor_row, ch);
  // The wrap comes right after the 80th character, so the next paint finds a column inside the
  // grid.
  if (++screen.cursor_column >= TEXT_COLUMNS) new_line();
}

void EmulatedConsole::paint_cell(int column, int row, char ch) {
  if (screen.mode != GRAPHICS_MODE) {
    screen.cell(column, row) = TextCell{ch, CONSOLE_COLOUR};
    return;
  }
  // Without a framebuffer nothing is painted, but the caller still advances the cursor.
  if (!screen.pixels_kept) return;
  // In graphics mode a character paints its whole cell, so writing blanks wipes an echo.
  const auto& glyph = console_font[static_cast<unsigned char>(ch)];
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    // For column 50, row 20 the top line starts at 320 * 640 + 400 = 205200.
    std::uint8_t* line =
        &screen
             .pixels[static_cast<std::size_t>((row * CELL_HEIGHT + y) * SCREEN_WIDTH + column * CELL_WIDTH)];
    std::memcpy(line, row_pixels[bits].data(), CELL_WIDTH);
  }
}

void EmulatedConsole::scroll_up() {
  if (screen.mode != GRAPHICS_MODE) {
    // Copying forwards is right for these overlapping ranges, because the destination begins
    // before the source.
    std::copy(screen.cells.begin() + TEXT_COLUMNS, screen.cells.end(), screen.cells.begin());
    std::fill(screen.cells.end() - TEXT_COLUMNS, screen.cells.end(), TextCell{});
    return;
  }
  if (!screen.pixels_kept) return;
  // One text row is 16 * 640 = 10240 pixels.
  const std::size_t band = static_cast<std::size_t>(CELL_HEIGHT * SCREEN_WIDTH);
  std::copy(screen.pixels.begin() + static_cast<std::ptrdiff_t>(band), screen.pixels.end(),
            screen.pixels.begin());
  std::fill(screen.pixels.end() - static_cast<std::ptrdiff_t>(band), screen.pixels.end(), std::uint8_t{0});
}

}  // namespace kelvanto
