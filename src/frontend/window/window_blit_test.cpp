#include "frontend/window/window_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "emulation/screen_state.h"

namespace kelvanto {
namespace {

// The bytes a surface of bytes_per_pixel bytes holds for the value colour.
std::vector<std::uint8_t> stored(std::uint32_t colour, int bytes_per_pixel) {
  std::uint8_t bytes[4];
  if (bytes_per_pixel == 2) {
    const auto narrow = static_cast<std::uint16_t>(colour);
    std::memcpy(bytes, &narrow, 2);
  } else {
    std::memcpy(bytes, &colour, 4);
  }
  return {bytes, bytes + bytes_per_pixel};
}

// Every pixel of a small target, at every pixel size and factor, for areas and places
// that run over each of its four edges: a pixel whose place in the picture is in the
// area has the colour of the picture pixel it scales; every other byte, the row's
// padding past its last pixel among them, is as it was.
TEST(WindowBlit, DrawsTheAreaScaledIntoTheTargetAndNothingElse) {
  std::vector<std::uint8_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
  std::mt19937 random(11);
  for (auto& index : picture) index = static_cast<std::uint8_t>(random() % 16);
  std::uint32_t colours[16];
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x01030507u * (i + 1) + 0x10203040u;
  const int width = 400, height = 300;
  const struct {
    ChangedArea area;
    int x, y;
  } cases[] = {
      {{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, 0, 0},  // over the right and bottom edges
      {{2, 1, 150, 100}, -7, -5},                   // over the left and top edges
      {{100, 50, 200, 150}, 13, 9},
      {{639, 479, 1, 1}, -1000, -700},
  };
  for (int bytes_per_pixel = 1; bytes_per_pixel <= 4; ++bytes_per_pixel) {
    for (int factor = 1; factor <= 3; ++factor) {
      for (const auto& c : cases) {
        const int pitch = width * bytes_per_pixel + 3;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * height, 0xEE);
        const PicturePlace place{factor, c.x, c.y, SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor};
        blit_picture(picture.data(), c.area, place, colours,
                     {pixels.data(), pitch, width, height, bytes_per_pixel});
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const int picture_x = x - c.x, picture_y = y - c.y;
            const int source_x = picture_x / factor, source_y = picture_y / factor;
            const bool in_area = picture_x >= 0 && picture_y >= 0 && source_x >= c.area.x &&
                                 source_x < c.area.x + c.area.width && source_y >= c.area.y &&
                                 source_y < c.area.y + c.area.height;
            const std::vector<std::uint8_t> expected =
                in_area ? stored(colours[picture[source_y * SCREEN_WIDTH + source_x]], bytes_per_pixel)
                        : std::vector<std::uint8_t>(bytes_per_pixel, 0xEE);
            const std::uint8_t* pixel = &pixels[static_cast<std::size_t>(y) * pitch + x * bytes_per_pixel];
            if (std::memcmp(pixel, expected.data(), expected.size()) != 0 && ++wrong <= 3)
              ADD_FAILURE() << bytes_per_pixel << " bytes, factor " << factor << ", place " << c.x << ","
                            << c.y << ": pixel " << x << "," << y;
          }
          for (int k = width * bytes_per_pixel; k < pitch; ++k)
            if (pixels[static_cast<std::size_t>(y) * pitch + k] != 0xEE && ++wrong <= 3)
              ADD_FAILURE() << bytes_per_pixel << " bytes, factor " << factor << ": padding of row " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvanto
