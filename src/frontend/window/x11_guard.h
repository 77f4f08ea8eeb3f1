#pragma once

union SDL_Event;
struct SDL_Window;

namespace kelvanto {

// The window's guard against the X library's own ends. Xlib's default handlers end the
// program with status 1 when a request fails (on a window another program destroyed) or
// when the display goes; under the guard a failed request on the window marks it lost,
// and the display gone ends the run as a closed window does. Off X (Wayland) the guard
// does nothing and no window is ever found lost or destroyed by it.

// Sets the guard up for a new run, before SDL opens the display; on_x when the display
// is an X display.
void start_x_guard(bool on_x);
// The window whose failed requests mean that it is gone.
void guard_window(SDL_Window* window);
// True once a request failed because the guarded window is no more.
bool guarded_window_lost();
// The run is over with exit_status: the display going after this ends the program with
// that status and takes nothing more.
void note_run_over(int exit_status);
// True for the X event that tells that window was destroyed.
bool is_destroyed_event(const SDL_Event& event, SDL_Window* window);
// Waits until the window's X connection has something to read, or timeout_ms passes;
// false at once when the window is not on X.
bool wait_on_x_connection(SDL_Window* window, int timeout_ms);

}  // namespace kelvanto
