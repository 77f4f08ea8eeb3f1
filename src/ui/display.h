#pragma once

#include "ui/ui.h"

namespace kelvanto {

// The program's only direct access to the display. Only the low 8 bits of mode,
// colour, column and row reach the video services, as with the hardware interface.
void set_video_mode(Ui& ui, int mode);
void put_pixel(Ui& ui, int x, int y, int colour);
void set_cursor(Ui& ui, int column, int row);

}  // namespace kelvanto
