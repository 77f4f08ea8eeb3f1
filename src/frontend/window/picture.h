#pragma once

#include <cstdint>
#include <vector>

#include "emulation/screen_state.h"

namespace kelvanto {

// The part of the emulated screen a monitor shows: 640 x 480 in the graphics mode,
// 640 x 400 (80 x 25 cells of 8 x 16) in the text mode.
int picture_height(const ScreenState& screen);

// Fills picture (640 x 480 palette indexes, row after row) with what the screen shows.
// In the text mode the cells are drawn in the console font; cursor_shown adds the
// underline cursor in the bottom two rows of its cell.
void render_picture(const ScreenState& screen, bool cursor_shown, std::vector<std::uint8_t>& picture);

// The smallest rectangle of picture rows 0 to height - 1 in which before and after
// differ, as x, y, width, height; width 0 when they are the same.
struct ChangedArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ChangedArea&) const = default;
};
ChangedArea changed_area(const std::uint8_t* before, const std::uint8_t* after, int height);

// Where the picture lands in a client area: scaled by the largest whole factor at which
// the 640 x 480 screen fits (at least 1), the same in both modes, and centred; the rest
// of the area stays black.
struct PicturePlace {
  int factor, x, y, width, height;
  bool operator==(const PicturePlace&) const = default;
};
PicturePlace place_picture(int client_width, int client_height, int height);

// The scale of a new window: 2 when the desktop holds the doubled screen, else 1.
int initial_factor(int desktop_width, int desktop_height);

}  // namespace kelvanto
