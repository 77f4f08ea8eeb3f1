// The window's event loop: the line reads, the service during long passes, and the two
// ends a run can meet in the window (closed, or Ctrl+C).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "base/run_errors.h"
#include "frontend/window/typed_text.h"
#include "frontend/window/window_frontend.h"
#include "frontend/window/x11_guard.h"
#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

constexpr auto frame_interval = std::chrono::microseconds(16667);  // about 60 a second
// During long passes the window gets at most this share of the time: a present that
// takes long (a software renderer, a remote display) spaces the next one out.
constexpr int service_spacing = 40;
// Not a multiple of 4: the spinner turns every fourth step through four shapes, so a
// window served every 16th step would show the same shape each time.
constexpr int steps_per_clock_check = 15;

bool is_interrupt_key(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_c &&
         (event.key.keysym.mod & KMOD_CTRL) != 0;
}

}  // namespace

bool WindowFrontend::handle_window_event(const void* event_pointer, bool& repaint) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(event_pointer);
  if (is_interrupt_key(event)) end_as_interrupted();
  if (event.type == SDL_QUIT || is_destroyed_event(event, window_)) return false;
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      repaint = true;
  }
  return true;
}

void WindowFrontend::end_as_interrupted() {
  note_run_over(128 + SIGINT);  // the display going now takes nothing more
  close_window();
  mirror_.video_mode_set(TEXT_MODE);  // end the line standard output was left on
  try {
    mirror_.flush();
  } catch (const FatalError&) {
    // Nothing more can be said there.
  }
  std::fflush(stdout);
  static constexpr char line[] = "kelvanto: interrupted by Ctrl+C in the window\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
  discard_typed_text();
  // As the signal's own handler does: the temporary files go, then the signal's default
  // action ends the program, even where SIGINT was ignored when the run began.
  remove_registered_files();
  std::signal(SIGINT, SIG_DFL);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  std::raise(SIGINT);
  _exit(128 + SIGINT);
}

void WindowFrontend::end_as_closed() {
  SDL_StopTextInput();
  closed_ = true;
  close_window();
  throw FatalError("window closed");
}

void WindowFrontend::end_if_lost() {
  if (guarded_window_lost()) end_as_closed();
}

void WindowFrontend::pump_events() {
  SDL_Event event;
  bool repaint = false;
  while (SDL_PollEvent(&event))
    if (!handle_window_event(&event, repaint)) end_as_closed();
  end_if_lost();
  present(repaint);
  end_if_lost();
}

std::optional<TypedLine> WindowFrontend::read_line(ConsoleEcho& echo) {
  if (!window_) throw FatalError("window closed");
  std::string line;
  blink_epoch_ = Clock::now();  // the cursor shows at once where the answer goes
  SDL_StartTextInput();
  for (;;) {
    end_if_lost();
    present(false);
    end_if_lost();
    // Wake for the cursor's next blink.
    const auto since_epoch = Clock::now() - blink_epoch_;
    const auto to_blink = blink_half_period - since_epoch % blink_half_period;
    const int timeout =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(to_blink).count()) + 1;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) {
      if (wait_on_x_connection(window_, timeout) || !SDL_WaitEventTimeout(&event, timeout)) continue;
    }
    bool repaint = false;
    if (!handle_window_event(&event, repaint)) end_as_closed();
    if (repaint) present(true);
    if (event.type == SDL_TEXTINPUT) {
      for (char ch : latin1_from_utf8(event.text.text)) {
        line += ch;
        echo.echo_char(ch);
      }
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_BACKSPACE && !line.empty()) {
        line.pop_back();
        echo.echo_backspace();
      } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        SDL_StopTextInput();
        next_service_ = Clock::now();
        return TypedLine{std::move(line), true};
      }
    }
  }
}

void WindowFrontend::progress_step() { progress_steps(1); }

void WindowFrontend::progress_steps(std::int64_t count) {
  // The steps of a block of lines come at one moment: the clock is looked at once, for
  // the first check among them; the later ones would find the window just served.
  if (count <= 0) return;
  const std::int64_t reached = steps_since_check_ + count;
  steps_since_check_ = static_cast<int>(reached % steps_per_clock_check);
  if (reached < steps_per_clock_check) return;
  const auto now = Clock::now();
  if (now < next_service_ || !window_) return;
  pump_events();
  const auto spent = Clock::now() - now;
  next_service_ = now + std::max<Clock::duration>(frame_interval, spent * service_spacing);
}

}  // namespace kelvanto
