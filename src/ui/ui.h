#pragma once

#include "platform/console.h"
#include "platform/screen_events.h"
#include "platform/video_device.h"
#include "ui/glyph.h"

namespace kelvanto {

// The progress spinner's counters: shared by every long loop of the run, never reset.
struct SpinnerState {
  int calls = 0;
  int shape = 1;
};

// What every stage draws and asks through: the display, the line console, the
// frontend's events, the loaded font and the spinner. One for the whole run.
struct Ui {
  VideoDevice& video;
  Console& console;
  ScreenEvents& events;
  GlyphTable glyph_table{};
  SpinnerState spinner;

  Ui(VideoDevice& video_device, Console& line_console, ScreenEvents& screen_events)
      : video(video_device), console(line_console), events(screen_events) {
    glyph_table.fill(fallback_glyph());
  }
};

}  // namespace kelvanto
