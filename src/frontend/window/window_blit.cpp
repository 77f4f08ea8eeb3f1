#include "frontend/window/window_blit.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "emulation/screen_state.h"

namespace kelvanto {
namespace {

// The bytes of one pixel of each palette colour as the surface holds them: a 2- or
// 4-byte value in the machine's own order, and for 1 and 3 bytes the value's low bytes
// first (the little-endian order of the machines the window runs on).
using PixelBytes = std::array<std::array<std::uint8_t, 4>, 16>;

PixelBytes pixel_bytes(const std::uint32_t (&colours)[16], int bytes_per_pixel) {
  PixelBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes_per_pixel == 2) {
      const auto narrow = static_cast<std::uint16_t>(colours[i]);
      std::memcpy(bytes[i].data(), &narrow, 2);
    } else {
      std::memcpy(bytes[i].data(), &colours[i], 4);
    }
  }
  return bytes;
}

// Draws one picture row's pixels first_x to end_x - 1 into a target row, each as factor
// pixels of Bytes bytes; those outside columns 0 to width - 1 are left out.
template <std::size_t Bytes>
void draw_row(const std::uint8_t* source, int first_x, int end_x, PicturePlace place, int width,
              const PixelBytes& colours, std::uint8_t* row) {
  const int f = place.factor;
  for (int x = first_x; x < end_x; ++x) {
    const std::uint8_t* colour = colours[source[x]].data();
    for (int k = 0; k < f; ++k) {
      const int target_x = place.x + x * f + k;
      if (target_x < 0 || target_x >= width) continue;
      std::memcpy(row + static_cast<std::size_t>(target_x) * Bytes, colour, Bytes);
    }
  }
}

// The blit for pixels of Bytes bytes. Each picture row becomes factor target rows that
// are the same: the first of them inside the target is drawn, the others are copies of
// its columns left to right - 1, the part of the target the area covers.
template <std::size_t Bytes>
void blit_rows(const std::uint8_t* picture, ChangedArea area, PicturePlace place, const PixelBytes& colours,
               PixelRows target) {
  const int f = place.factor;
  const int left = std::max(place.x + area.x * f, 0);
  const int right = std::min(place.x + (area.x + area.width) * f, target.width);
  if (right <= left) return;
  const std::size_t offset = static_cast<std::size_t>(left) * Bytes;
  const std::size_t span = static_cast<std::size_t>(right - left) * Bytes;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* drawn = nullptr;
    for (int repeat = 0; repeat < f; ++repeat) {
      const int target_y = place.y + y * f + repeat;
      if (target_y < 0 || target_y >= target.height) continue;
      std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(target_y) * target.pitch;
      if (drawn) {
        std::memcpy(row + offset, drawn + offset, span);
      } else {
        draw_row<Bytes>(picture + y * SCREEN_WIDTH, area.x, area.x + area.width, place, target.width, colours,
                        row);
        drawn = row;
      }
    }
  }
}

}  // namespace

void blit_picture(const std::uint8_t* picture, ChangedArea area, PicturePlace place,
                  const std::uint32_t (&colours)[16], PixelRows target) {
  const PixelBytes bytes = pixel_bytes(colours, target.bytes_per_pixel);
  switch (target.bytes_per_pixel) {
    case 1:
      return blit_rows<1>(picture, area, place, bytes, target);
    case 2:
      return blit_rows<2>(picture, area, place, bytes, target);
    case 3:
      return blit_rows<3>(picture, area, place, bytes, target);
    case 4:
      return blit_rows<4>(picture, area, place, bytes, target);
    default:
      return;  // a surface has 1 to 4 bytes a pixel
  }
}

}  // namespace kelvanto
