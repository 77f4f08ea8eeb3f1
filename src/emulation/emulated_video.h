#pragma once

#include "emulation/screen_state.h"
#include "platform/screen_events.h"
#include "platform/video_device.h"

namespace kelvanto {

// The video services on the emulated screen. Pixels off the screen are ignored.
struct EmulatedVideo final : VideoDevice {
  ScreenState& screen;
  ScreenEvents& events;
  EmulatedVideo(ScreenState& state, ScreenEvents& screen_events) : screen(state), events(screen_events) {}
  void set_video_mode(int mode) override;
  void put_pixel(int x, int y, int colour) override;
  void set_cursor(int column, int row) override;
  bool keeps_pixels() const override { return screen.pixels_kept; }
};

}  // namespace kelvanto
