#pragma once

#include <string_view>

#include "ui/ui.h"

namespace kelvanto {

// The character that ends a message text; it is never drawn.
inline constexpr char TERMINATOR = '`';

// Draws text at pixel (x, y) in colour with the bitmap font, up to its first backquote
// and at most MESSAGE_LENGTH characters; only the lit pixels are written. Leaves the
// text cursor at column 5, row 8.
void draw_message(Ui& ui, int x, int y, int colour, std::string_view text);

}  // namespace kelvanto
