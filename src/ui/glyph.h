#pragma once

#include <array>
#include <cstdint>

namespace kelvanto {

// One glyph of the bitmap font: width W, then the row values of cell rows 2 to 13.
struct Glyph {
  std::int16_t width = 0;
  std::array<std::int16_t, 12> rows{};
};

// Every entry holds it until the font is loaded, and codes without an entry are drawn
// with it: width 5 and, for each cell row j from 2 to 13, the row value j.
inline Glyph fallback_glyph() {
  Glyph glyph;
  glyph.width = 5;
  for (int j = 2; j <= 13; ++j) glyph.rows[static_cast<std::size_t>(j - 2)] = static_cast<std::int16_t>(j);
  return glyph;
}

// The bitmap font, codes 1 to 150.
using GlyphTable = std::array<Glyph, 150>;

}  // namespace kelvanto
