#pragma once

#include <cstdint>
#include <string_view>

namespace kelvanto {

// What the core tells the frontend about the screen, so that a frontend that cannot
// show the emulated framebuffer (a terminal) can still show what happened. The core
// never learns which frontend listens. Every method has an empty default.
struct ScreenEvents {
  virtual ~ScreenEvents() = default;
  virtual void video_mode_set(int /*mode*/) {}
  // A message drawn with the bitmap font; text is what was drawn (terminator excluded).
  virtual void message_drawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*text*/) {}
  // Console output after the carriage-control convention: text that is shown, and the
  // line breaks between lines.
  virtual void console_shown(std::string_view /*text*/) {}
  virtual void console_line_break() {}
  // A console line read: the characters typed, already echoed on the emulated screen.
  virtual void console_line_read(std::string_view /*line*/) {}
  // The spinner's console writes come between these two calls; progress_turned also
  // comes on every spinner step, shown or not, so a frontend can keep itself alive
  // during long passes.
  virtual void progress_writes_begin() {}
  virtual void progress_writes_end(char /*shape*/) {}
  virtual void progress_step() {}
  // count steps at once.
  virtual void progress_steps(std::int64_t count) {
    for (; count > 0; --count) progress_step();
  }
  // Writes out what the frontend holds back of the run shown so far. A frontend that
  // could not show the run (its transcript cannot be written) throws FatalError, so
  // that no run is completed unseen.
  virtual void flush() {}
};

}  // namespace kelvanto
