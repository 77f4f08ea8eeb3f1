#pragma once

#include <cstdint>

#include "frontend/window/picture.h"

namespace kelvanto {

// The pixels of a window's surface: rows of width pixels of bytes_per_pixel bytes (1 to
// 4), pitch bytes apart.
struct PixelRows {
  std::uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0, bytes_per_pixel = 0;
};

// Draws the area of picture (640 palette indexes a row) into target as place has it:
// each picture pixel as place.factor x place.factor pixels of colours[index], the
// surface's own value of that palette colour. Pixels that would fall outside target are
// left out, and the rest of target stays as it was. The pixel size is looked at once:
// each size has a loop of its own.
void blit_picture(const std::uint8_t* picture, ChangedArea area, PicturePlace place,
                  const std::uint32_t (&colours)[16], PixelRows target);

}  // namespace kelvanto
