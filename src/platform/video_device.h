#pragma once

namespace kelvanto {

// The three video services the program uses: set a mode, write one pixel, place the
// text cursor. Arguments arrive already cut to the low 8 bits where the hardware
// interface takes a byte (mode, colour, column, row).
struct VideoDevice {
  virtual ~VideoDevice() = default;
  virtual void set_video_mode(int mode) = 0;
  virtual void put_pixel(int x, int y, int colour) = 0;
  virtual void set_cursor(int column, int row) = 0;
  // False for a device that keeps no picture (a test harness that checks what is shown,
  // not how): messages then reach the frontend's events without being rasterised.
  virtual bool keeps_pixels() const { return true; }
};

inline constexpr int TEXT_MODE = 3;
inline constexpr int GRAPHICS_MODE = 18;

}  // namespace kelvanto
