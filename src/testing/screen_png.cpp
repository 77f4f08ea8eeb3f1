/*
 * Turns the emulated screen into a palette PNG. The first loop resolves each pixel to a palette
 * index, straight from the framebuffer in graphics mode or through the console font in text mode;
 * libpng then takes the header, the palette and the rows in that order. A file that cannot be
 * opened or written ends in a runtime_error.
 */
#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "emulation/console_font.h"
#include "emulation/palette.h"
#include "testing/test_platform.h"

namespace kelvanto {

void write_screen_png(const ScreenState& screen, const std::string& path) {
  // The text mode is drawn into 640 x 400 pixels from its cells in the console font.
  const int height = screen.mode == GRAPHICS_MODE ? SCREEN_HEIGHT : TEXT_ROWS * CELL_HEIGHT;
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(SCREEN_WIDTH * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      std::uint8_t colour;
      if (screen.mode == GRAPHICS_MODE) {
        colour = screen.pixel(x, y);
      } else {
        const TextCell& cell = screen.cell(x / CELL_WIDTH, y / CELL_HEIGHT);
        const auto bits =
            console_font[static_cast<unsigned char>(cell.ch)][static_cast<std::size_t>(y % CELL_HEIGHT)];
        // Bit 7 is the leftmost pixel of a glyph row, so x % CELL_WIDTH = 3 tests 0x10. Unlit
        // pixels take index 0 whatever the cell's colour.
        colour = (bits & (0x80 >> (x % CELL_WIDTH))) ? cell.colour : 0;
      }
      indexes[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = colour;
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so this stands before the first write and
  // releases the structs and the file before throwing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, SCREEN_WIDTH, static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    // Entries are packed red, green, blue from the high byte down, and the cast keeps the low 8
    // bits: 0xAA5500 gives 0xAA, 0x55, 0x00.
    colours[i].red = static_cast<png_byte>(vga_palette[static_cast<std::size_t>(i)] >> 16);
    colours[i].green = static_cast<png_byte>(vga_palette[static_cast<std::size_t>(i)] >> 8);
    colours[i].blue = static_cast<png_byte>(vga_palette[static_cast<std::size_t>(i)]);
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &indexes[static_cast<std::size_t>(y * SCREEN_WIDTH)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace kelvanto
