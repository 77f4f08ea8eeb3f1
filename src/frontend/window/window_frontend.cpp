#include "frontend/window/window_frontend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/run_errors.h"
#include "emulation/palette.h"
#include "frontend/window/picture.h"
#include "platform/signal_cleanup.h"
#include "platform/video_device.h"

// Last: the X headers define macros (None, Bool, Status) that other headers use as names.
#include <SDL_syswm.h>

namespace kelvanto {
namespace {

constexpr auto frame_interval = std::chrono::microseconds(16667);  // about 60 a second
constexpr auto blink_half_period = std::chrono::milliseconds(250);
// During long passes the window gets at most this share of the time: a present that
// takes long (a software renderer, a remote display) spaces the next one out.
constexpr int service_spacing = 40;
// Not a multiple of 4: the spinner turns every fourth step through four shapes, so a
// window served every 16th step would show the same shape each time.
constexpr int steps_per_clock_check = 15;

// What was typed in the terminal while the window was open is dropped, so that it does
// not reach the shell once the program ends.
void discard_typed_text() {
  if (isatty(STDIN_FILENO) == 1) tcflush(STDIN_FILENO, TCIFLUSH);
}

bool is_interrupt_key(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_c &&
         (event.key.keysym.mod & KMOD_CTRL) != 0;
}

// Drivers that show a window to a person; the others draw nowhere visible.
bool is_display_driver(const char* name) {
  return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// The typed text arrives as UTF-8; the console font covers Latin-1, so code points
// above 255 are dropped.
std::string latin1_from_utf8(const char* text) {
  std::string result;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned code;
    int extra;
    if (*p < 0x80) {
      code = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      code = *p & 0x1Fu;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0Fu;
      extra = 2;
    } else {
      code = *p & 0x07u;
      extra = 3;
    }
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) code = (code << 6) | (*p & 0x3Fu);
    if (extra == 0 && code >= 0x20 && code <= 0xFF && code != 0x7F) result += static_cast<char>(code);
  }
  return result;
}

// Waits until the window's X connection has something to read, or the timeout passes;
// false when the window is not on X. The line reads wait here rather than in
// SDL_WaitEventTimeout: that wait wakes itself with a message sent to the window over a
// second connection, and when such a message is still on its way as the window is
// destroyed after a close request, the server answers it with an error for which Xlib's
// default handler ends the program with status 1. Waiting on the connection itself
// sends nothing, so nothing reaches a window that is gone.
bool wait_on_x_connection(SDL_Window* window, int timeout_ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (QLength(display) > 0) return true;  // read in already by a reply, not yet handled
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  poll(&connection, 1, timeout_ms);
  return true;
#else
  (void)window;
  (void)timeout_ms;
  return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The window's X id once it is open, and whether a request failed because that window
// is no more (destroyed by another program).
unsigned long watched_window = 0;
bool x_request_failed = false;
// The run's exit status once it is over (-1 while it runs): a display that goes after
// that takes nothing the run did with it.
int status_once_over = -1;

// Instead of Xlib's default, which prints the error and ends the program with status 1:
// a request on a window that is gone marks the window lost, and other failures, which
// SDL's requests survive, are passed over.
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

// Installs the handlers in the X library before SDL opens the display, so that SDL,
// which keeps the handler it found and restores it when it closes the display, keeps
// them too. The library is the one SDL uses: opening it again only finds it.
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

// True for the event that tells that window was destroyed.
bool destroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  if (x_event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
         x_event.xdestroywindow.window == info.info.x11.window;
}
void watch_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    watched_window = info.info.x11.window;
}
#else
bool x_request_failed = false;
int status_once_over = -1;
void install_x_handlers() {}
void watch_window(SDL_Window*) {}
bool destroyed(const SDL_Event&, SDL_Window*) { return false; }
#endif

}  // namespace

WindowFrontend::WindowFrontend(const ScreenState& screen, bool colours)
    : screen_(screen), mirror_(stdout, isatty(STDOUT_FILENO) == 1, true, colours) {}

std::unique_ptr<WindowFrontend> WindowFrontend::open(const ScreenState& screen, bool colours) {
  // Without a desktop session there is nothing to open, and probing for one would make
  // the display libraries complain on standard error.
  const bool x_display = std::getenv("DISPLAY") != nullptr;
  const bool wayland_display = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!x_display && !wayland_display) return nullptr;
  // Only the display that is named is tried.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x_display ? (wayland_display ? "x11,wayland" : "x11") : "wayland");
  // Ctrl+C in the terminal that started the run keeps its usual effect.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  status_once_over = -1;
  x_request_failed = false;
  if (x_display) install_x_handlers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!is_display_driver(driver)) {
    SDL_Quit();
    return nullptr;
  }
  // The program draws the window's own surface. On X it goes to the server as it is, so
  // that the spinner's small updates stay small; Wayland has only the accelerated path.
  if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The X events come too, so that a window destroyed from outside is noticed.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  std::unique_ptr<WindowFrontend> frontend(new WindowFrontend(screen, colours));
  if (!frontend->create_window()) return nullptr;  // the destructor quits SDL
  // The terminal says where the run went. The line is no part of what the run shows, so
  // a failure to write it is passed over.
  std::fputs(" The run is in the Kelvanto window; text typed here is ignored.\n", stdout);
  if (std::fflush(stdout) != 0) std::clearerr(stdout);
  return frontend;
}

bool WindowFrontend::create_window() {
  SDL_Rect desktop{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  const int factor = initial_factor(desktop.w, desktop.h);
  window_ = SDL_CreateWindow("Kelvanto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor, SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, SCREEN_WIDTH, SCREEN_HEIGHT);
  watch_window(window_);
  if (!SDL_GetWindowSurface(window_)) return false;
  SDL_StopTextInput();  // text input runs only while a line is read
  present(true);
  return true;
}

WindowFrontend::~WindowFrontend() {
  close_window();
  SDL_Quit();
}

void WindowFrontend::close_window() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_surface_ = nullptr;
}

bool WindowFrontend::mirroring() const { return closed_ || (graphics_seen_ && mode_ != GRAPHICS_MODE); }

bool WindowFrontend::cursor_shown() const {
  if (screen_.mode == GRAPHICS_MODE) return false;  // the graphics mode has no cursor
  return (Clock::now() - blink_epoch_) / blink_half_period % 2 == 0;
}

void WindowFrontend::present(bool forced) {
  if (!window_) return;
  const bool cursor = cursor_shown();
  if (!forced && presented_once_ && screen_.generation == presented_generation_ &&
      cursor == presented_cursor_)
    return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a resize replaces it
  if (!surface) return;
  // The graphics framebuffer holds palette indexes already; the text cells are drawn.
  const std::uint8_t* picture = screen_.pixels.data();
  if (screen_.mode != GRAPHICS_MODE) {
    render_picture(screen_, cursor, picture_);
    picture = picture_.data();
  }
  const int height = picture_height(screen_);
  const PicturePlace place = place_picture(surface->w, surface->h, height);
  const bool whole = forced || !presented_once_ || surface != shown_surface_ || height != shown_height_;
  ChangedArea area{0, 0, SCREEN_WIDTH, height};
  if (!whole) area = changed_area(shown_.data(), picture, height);
  presented_generation_ = screen_.generation;
  presented_cursor_ = cursor;
  presented_once_ = true;
  if (area.width == 0) return;

  Uint32 colours[16];
  for (std::size_t i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(vga_palette[i] >> 16),
                            static_cast<Uint8>(vga_palette[i] >> 8), static_cast<Uint8>(vga_palette[i]));
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (whole) SDL_FillRect(surface, nullptr, colours[0]);
  const int f = place.factor;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* source = picture + y * SCREEN_WIDTH;
    for (int repeat = 0; repeat < f; ++repeat) {
      const int target_y = place.y + y * f + repeat;
      if (target_y < 0 || target_y >= surface->h) continue;
      auto* target_row = static_cast<std::uint8_t*>(surface->pixels) + target_y * surface->pitch;
      for (int x = area.x; x < area.x + area.width; ++x) {
        const Uint32 colour = colours[source[x]];
        for (int k = 0; k < f; ++k) {
          const int target_x = place.x + x * f + k;
          if (target_x < 0 || target_x >= surface->w) continue;
          std::uint8_t* pixel = target_row + target_x * surface->format->BytesPerPixel;
          switch (surface->format->BytesPerPixel) {
            case 4:
              std::memcpy(pixel, &colour, 4);
              break;
            case 2: {
              const auto narrow = static_cast<Uint16>(colour);
              std::memcpy(pixel, &narrow, 2);
              break;
            }
            default:
              std::memcpy(pixel, &colour, surface->format->BytesPerPixel);
              break;  // little-endian
          }
        }
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect changed{place.x + area.x * f, place.y + area.y * f, area.width * f, area.height * f};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
  shown_.resize(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
  std::copy(picture + area.y * SCREEN_WIDTH, picture + (area.y + area.height) * SCREEN_WIDTH,
            shown_.begin() + area.y * SCREEN_WIDTH);
  shown_surface_ = surface;
  shown_height_ = height;
}

bool WindowFrontend::handle_window_event(const void* event_pointer, bool& repaint) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(event_pointer);
  if (is_interrupt_key(event)) end_as_interrupted();
  if (event.type == SDL_QUIT || destroyed(event, window_)) return false;
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      repaint = true;
  }
  return true;
}

void WindowFrontend::end_as_interrupted() {
  status_once_over = 128 + SIGINT;  // the display going now takes nothing more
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

void WindowFrontend::end_if_lost() {
  if (!x_request_failed) return;
  closed_ = true;
  close_window();
  throw FatalError("window closed");
}

void WindowFrontend::pump_events() {
  SDL_Event event;
  bool repaint = false;
  while (SDL_PollEvent(&event)) {
    if (!handle_window_event(&event, repaint)) {
      closed_ = true;
      close_window();
      throw FatalError("window closed");
    }
  }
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
    if (!handle_window_event(&event, repaint)) {
      SDL_StopTextInput();
      closed_ = true;
      close_window();
      throw FatalError("window closed");
    }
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

void WindowFrontend::video_mode_set(int mode) {
  mode_ = mode;
  if (mode == GRAPHICS_MODE) graphics_seen_ = true;
  if (mirroring()) mirror_.video_mode_set(mode);
  present(false);
}

void WindowFrontend::message_drawn(int x, int y, int colour, std::string_view text) {
  if (mirroring()) mirror_.message_drawn(x, y, colour, text);
}

void WindowFrontend::console_shown(std::string_view text) {
  if (mirroring()) mirror_.console_shown(text);
}

void WindowFrontend::console_line_break() {
  if (mirroring()) mirror_.console_line_break();
}

void WindowFrontend::console_line_read(std::string_view line) {
  if (mirroring()) mirror_.console_line_read(line);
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

void WindowFrontend::document_opened(std::string_view name) { document_name_ = name; }

void WindowFrontend::output_named(std::string_view name) { output_name_ = name; }

void WindowFrontend::census_shown(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  census_ = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

void WindowFrontend::flush() { mirror_.flush(); }

void WindowFrontend::finish(int exit_status) {
  status_once_over = exit_status;
  discard_typed_text();
  mirror_.video_mode_set(TEXT_MODE);  // end the line standard output was left on
  if (exit_status == EXIT_COMPLETED) {
    mirror_.write_note(" Converted " + document_name_ + " into " + output_name_ + ".");
    if (!census_.empty()) mirror_.write_note(census_);
  }
  try {
    mirror_.flush();
  } catch (const FatalError&) {
    // Kept in transcript_failure() for the exit status.
  }
  close_window();
}

}  // namespace kelvanto
