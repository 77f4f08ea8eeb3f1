#pragma once

#include <array>
#include <string_view>

#include "ui/ui.h"

namespace kelvanto {

inline constexpr int FONT_ROWS = 91;
inline constexpr int FONT_ROW_LENGTH = 50;

extern const std::array<std::string_view, FONT_ROWS> font_source;

// Fills every entry with the fallback glyph, then parses the font rows.
void load_font(GlyphTable& glyph_table);

// Graphics mode 18 (which clears the screen) and the font.
void init_graphics(Ui& ui);

}  // namespace kelvanto
