#include "frontend/window/window_blit.h"

#include <cstring>

#include "emulation/screen_state.h"

namespace kelvanto {

void blit_picture(const std::uint8_t* picture, ChangedArea area, PicturePlace place,
                  const std::uint32_t (&colours)[16], PixelRows target) {
  const int f = place.factor;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* source = picture + y * SCREEN_WIDTH;
    for (int repeat = 0; repeat < f; ++repeat) {
      const int target_y = place.y + y * f + repeat;
      if (target_y < 0 || target_y >= target.height) continue;
      auto* target_row = target.pixels + target_y * target.pitch;
      for (int x = area.x; x < area.x + area.width; ++x) {
        const std::uint32_t colour = colours[source[x]];
        for (int k = 0; k < f; ++k) {
          const int target_x = place.x + x * f + k;
          if (target_x < 0 || target_x >= target.width) continue;
          std::uint8_t* pixel = target_row + target_x * target.bytes_per_pixel;
          switch (target.bytes_per_pixel) {
            case 4:
              std::memcpy(pixel, &colour, 4);
              break;
            case 2: {
              const auto narrow = static_cast<std::uint16_t>(colour);
              std::memcpy(pixel, &narrow, 2);
              break;
            }
            default:
              std::memcpy(pixel, &colour, target.bytes_per_pixel);
              break;  // little-endian
          }
        }
      }
    }
  }
}

}  // namespace kelvanto
