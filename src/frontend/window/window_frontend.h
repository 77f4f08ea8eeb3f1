#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulation/screen_state.h"
#include "frontend/terminal/terminal_frontend.h"
#include "frontend/window/window_module.h"
#include "platform/line_input.h"
#include "platform/screen_events.h"

struct SDL_Window;
struct SDL_Surface;

namespace kelvanto {

// Shows the emulated screen in a desktop window and reads the keyboard there. The core
// stays single-threaded: a console read runs the window's event loop until Enter, and
// the spinner's steps let the window present and handle its events during long passes.
// Any end of the window that the run did not make (closed by the window manager,
// destroyed by another program, the display gone) ends the run with
// FatalError("window closed"); the display gone while a request is on its way ends the
// program at once with that line and status 2, with no output left. Console output
// written once the run has left the window (back in the text mode after the graphics
// screen, or after the window closed) also goes to standard output, since the window
// disappears when the program ends. While the window is open the terminal shows one
// line that says so, and what is typed there is dropped when the window goes. Ctrl+C
// in the window ends the program as Ctrl+C in the terminal does: the temporary files
// removed, death by SIGINT, and one line on standard error.
class WindowFrontend final : public OpenedWindow {
 public:
  // Nothing when no window can be opened on a display; no message is written then.
  // With colours, the lines written to a terminal's standard output are coloured.
  static std::unique_ptr<WindowFrontend> open(const ScreenState& screen, bool colours = true);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  std::optional<TypedLine> read_line(ConsoleEcho& echo) override;

  void video_mode_set(int mode) override;
  void message_drawn(int x, int y, int colour, std::string_view text) override;
  void console_shown(std::string_view text) override;
  void console_line_break() override;
  void console_line_read(std::string_view line) override;
  void progress_step() override;
  void progress_steps(std::int64_t count) override;
  void document_opened(std::string_view name) override;
  void output_named(std::string_view name) override;
  void census_shown(std::string_view text) override;
  void flush() override;

  void finish(int exit_status) override;
  const std::string& transcript_failure() const override { return mirror_.failure(); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto blink_half_period = std::chrono::milliseconds(250);
  WindowFrontend(const ScreenState& screen, bool colours);
  bool create_window();
  void close_window();
  // Presents the screen when it changed since the last present, or when forced.
  void present(bool forced);
  bool cursor_shown() const;
  // Handles one event; false when the window was closed.
  bool handle_window_event(const void* event, bool& repaint);
  void pump_events();
  // The one end of a window that the run did not make: the window closed, and
  // FatalError("window closed") thrown.
  [[noreturn]] void end_as_closed();
  // Ends as closed when the window is gone.
  void end_if_lost();
  // Ctrl+C in the window: the program ends as Ctrl+C in its terminal ends it.
  [[noreturn]] void end_as_interrupted();
  bool mirroring() const;

  const ScreenState& screen_;
  SDL_Window* window_ = nullptr;
  // What the window shows, as palette indexes, and the surface it was drawn on: only
  // the part that changed is drawn again, so that the spinner costs little.
  std::vector<std::uint8_t> shown_;
  std::vector<std::uint8_t> picture_;
  SDL_Surface* shown_surface_ = nullptr;
  int shown_height_ = 0;
  std::uint64_t presented_generation_ = 0;
  bool presented_cursor_ = false;
  bool presented_once_ = false;
  bool closed_ = false;
  bool graphics_seen_ = false;
  int mode_ = 3;
  // The spinner's steps look at the clock only every few calls, and service the window
  // only when the next service is due.
  int steps_since_check_ = 0;
  Clock::time_point next_service_{};
  Clock::time_point blink_epoch_ = Clock::now();
  TerminalView mirror_;
  std::string document_name_;
  std::string output_name_;
  std::string census_;
};

}  // namespace kelvanto
