#pragma once

#include <array>
#include <cstdint>

namespace kelvanto {

// 8 x 16 cells for codes 0 to 255 (Latin-1); bit 7 of a row byte is the leftmost pixel.
extern const std::array<std::array<std::uint8_t, 16>, 256> console_font;

}  // namespace kelvanto
