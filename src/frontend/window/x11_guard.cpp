#include "frontend/window/x11_guard.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/run_errors.h"
#include "frontend/window/typed_text.h"
#include "platform/signal_cleanup.h"

// Last: the X headers define macros (None, Bool, Status) that other headers use as names.
#include <SDL_syswm.h>

namespace kelvanto {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The handlers are called by the X library with no context of ours, so what they need
// and what they find is kept here: the window's X id once it is open, whether a request
// failed because that window is no more, and the run's exit status once it is over (-1
// while it runs).
unsigned long watched_window = 0;
bool x_request_failed = false;
int status_once_over = -1;

// A request on a window that is gone marks the window lost; other failures, which SDL's
// requests survive, are passed over.
extern "C" int note_failed_request(Display*, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (gone && (watched_window == 0 || error->resourceid == watched_window)) x_request_failed = true;
  return 0;
}

// The display is gone (the server ended, the connection broke). Xlib ends the program
// when this returns, so the run ends here as a closed window does: its temporary output
// removed, one line on standard error, status 2.
extern "C" int end_with_display_gone(Display*) {
  std::fflush(stdout);
  discard_typed_text();
  if (status_once_over >= 0) _exit(status_once_over);
  remove_registered_files();
  static constexpr char line[] = "kelvanto: window closed\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
  _exit(EXIT_FATAL);
}

// The handlers go into the X library before SDL opens the display, so that SDL, which
// keeps the handler it found and restores it when it closes the display, keeps them
// too. The library is the one SDL uses: opening it again only finds it.
void install_x_handlers() {
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using IoErrorHandler = int (*)(Display*);
  auto set_error_handler =
      reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(library, "XSetErrorHandler"));
  auto set_io_error_handler =
      reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(library, "XSetIOErrorHandler"));
  if (set_error_handler) set_error_handler(note_failed_request);
  if (set_io_error_handler) set_io_error_handler(end_with_display_gone);
}

// The X side of a window; nothing when it is not on X.
bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void start_x_guard(bool on_x) {
  status_once_over = -1;
  x_request_failed = false;
  if (on_x) install_x_handlers();
}

void guard_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (x11_info(window, info)) watched_window = info.info.x11.window;
}

bool guarded_window_lost() { return x_request_failed; }

void note_run_over(int exit_status) { status_once_over = exit_status; }

bool is_destroyed_event(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  if (x_event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  return !x11_info(window, info) || x_event.xdestroywindow.window == info.info.x11.window;
}

// The line reads wait here rather than in SDL_WaitEventTimeout: that wait wakes itself
// with a message sent to the window over a second connection, and when such a message
// is still on its way as the window is destroyed after a close request, the server
// answers it with an error for which Xlib's default handler ends the program with status
// 1. Waiting on the connection itself sends nothing, so nothing reaches a window that is
// gone.
bool wait_on_x_connection(SDL_Window* window, int timeout_ms) {
  SDL_SysWMinfo info;
  if (!x11_info(window, info)) return false;
  Display* display = info.info.x11.display;
  if (QLength(display) > 0) return true;  // read in already by a reply, not yet handled
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  poll(&connection, 1, timeout_ms);
  return true;
}

#else

void start_x_guard(bool) {}
void guard_window(SDL_Window*) {}
bool guarded_window_lost() { return false; }
void note_run_over(int) {}
bool is_destroyed_event(const SDL_Event&, SDL_Window*) { return false; }
bool wait_on_x_connection(SDL_Window*, int) { return false; }

#endif

}  // namespace kelvanto
