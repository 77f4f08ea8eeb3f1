#pragma once

#include "common/session.h"

namespace kelvanto {

// The program's only direct access to the display. Only the low 8 bits of mode,
// colour, column and row reach the video services, as with the hardware interface.
void set_video_mode(Session& session, int mode);
void put_pixel(Session& session, int x, int y, int colour);
void set_cursor(Session& session, int column, int row);

}  // namespace kelvanto
