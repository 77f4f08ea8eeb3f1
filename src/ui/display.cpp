#include "ui/display.h"

namespace kelvanto {

void set_video_mode(Ui& ui, int mode) { ui.video.set_video_mode(mode & 0xFF); }

void put_pixel(Ui& ui, int x, int y, int colour) {
  // x and y travel as 16-bit registers.
  ui.video.put_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), colour & 0xFF);
}

void set_cursor(Ui& ui, int column, int row) { ui.video.set_cursor(column & 0xFF, row & 0xFF); }

}  // namespace kelvanto
