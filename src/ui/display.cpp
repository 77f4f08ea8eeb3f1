#include "ui/display.h"

namespace kelvanto {

void set_video_mode(Session& session, int mode) { session.video.set_video_mode(mode & 0xFF); }

void put_pixel(Session& session, int x, int y, int colour) {
  // x and y travel as 16-bit registers.
  session.video.put_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), colour & 0xFF);
}

void set_cursor(Session& session, int column, int row) {
  session.video.set_cursor(column & 0xFF, row & 0xFF);
}

}  // namespace kelvanto
