#pragma once

#include <cstdint>
#include <vector>

#include "emulation/screen_state.h"

namespace kelvanto {

// What the window shows of the emulated screen at a factor of 1, as RGBA for a canvas
// of 640 x 480: the graphics framebuffer in the VGA palette, or the 80 x 25 text cells
// in the console font centred between black bands of 40 rows, with the underline
// cursor in the bottom two rows of its cell when cursor_shown.
void render_rgba(const ScreenState& screen, bool cursor_shown, std::vector<std::uint8_t>& rgba);

}  // namespace kelvanto
