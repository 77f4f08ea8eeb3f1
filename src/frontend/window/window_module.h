#pragma once

#include <cstddef>
#include <string>

#include "emulation/screen_state.h"
#include "platform/line_input.h"
#include "platform/screen_events.h"

namespace kelvanto {

// The window as the program sees it. The window frontend lives in a module of its own
// (kelvanto-window.so) that alone links SDL, so that a run that never opens a window
// loads neither SDL nor the display libraries. The program and the module are built
// together and meet only here: one C function that opens the window, and this class.
struct OpenedWindow : LineInput, ScreenEvents {
  // Ends the line the standard output was left on and closes the window.
  virtual void finish() = 0;
  // Why the console output mirrored to standard output could not be written; empty
  // while it could.
  virtual const std::string& transcript_failure() const = 0;
};

// Raised whenever OpenedWindow or the entry point change shape, so that a module of
// another build is refused rather than misread; the size of ScreenState is passed too.
inline constexpr int WINDOW_MODULE_INTERFACE = 1;
inline constexpr const char* WINDOW_MODULE_FILE = "kelvanto-window.so";
inline constexpr const char* WINDOW_MODULE_ENTRY = "kelvanto_open_window";

}  // namespace kelvanto

extern "C" {
// Opens the window on the display the environment names, showing screen; null when no
// window can be opened there, or when interface or screen_size are not the module's
// own. Writes no message. The caller deletes the window it returns.
using KelvantoOpenWindow = kelvanto::OpenedWindow* (*)(int interface, std::size_t screen_size,
                                                       const kelvanto::ScreenState* screen);
}
