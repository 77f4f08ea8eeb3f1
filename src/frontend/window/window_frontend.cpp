// The window frontend's window: opening it, presenting the screen in it, and the lines
// standard output gets. Its event loop is in window_events.cpp, its guard against the X
// library's own ends in x11_guard.cpp, and its drawing in window_blit.cpp.
#include "frontend/window/window_frontend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_errors.h"
#include "emulation/palette.h"
#include "frontend/window/picture.h"
#include "frontend/window/typed_text.h"
#include "frontend/window/window_blit.h"
#include "frontend/window/x11_guard.h"
#include "platform/video_device.h"

namespace kelvanto {
namespace {

// Drivers that show a window to a person; the others draw nowhere visible.
bool is_display_driver(const char* name) {
  return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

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
  start_x_guard(x_display);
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
  guard_window(window_);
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
  blit_picture(picture, area, place, colours,
               PixelRows{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                         surface->format->BytesPerPixel});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const int f = place.factor;
    const SDL_Rect changed{place.x + area.x * f, place.y + area.y * f, area.width * f, area.height * f};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
  shown_.resize(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
  std::copy(picture + area.y * SCREEN_WIDTH, picture + (area.y + area.height) * SCREEN_WIDTH,
            shown_.begin() + area.y * SCREEN_WIDTH);
  shown_surface_ = surface;
  shown_height_ = height;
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

void WindowFrontend::document_opened(std::string_view name) { document_name_ = name; }

void WindowFrontend::output_named(std::string_view name) { output_name_ = name; }

void WindowFrontend::census_shown(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  census_ = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

void WindowFrontend::flush() { mirror_.flush(); }

void WindowFrontend::finish(int exit_status) {
  note_run_over(exit_status);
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
