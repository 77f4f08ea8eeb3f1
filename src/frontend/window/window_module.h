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
  // Ends the line the standard output was left on and closes the window, once the run
  // has ended with exit_status. After a completed run the standard output gets the
  // run's closing lines: which document was converted to which file, and the census.
  virtual void finish(int exit_status) = 0;
  // Why the console output mirrored to standard output could not be written; empty
  // while it could.
  virtual const std::string& transcript_failure() const = 0;
};

// What the program asks of the module. The module has its own copy of the code it
// uses, but not of the program's state: what it must do to that state comes as a
// function of the program's.
struct WindowRequest {
  // WINDOW_MODULE_INTERFACE and the sizes of this and of ScreenState as the program
  // has them: a module of another build refuses the request rather than misread it.
  int interface = 0;
  std::size_t request_size = 0;
  std::size_t screen_size = 0;
  const ScreenState* screen = nullptr;
  // The lines written to a terminal's standard output are coloured.
  bool colours = true;
  // Removes the run's temporary files, when the display goes and the program ends at
  // once without unwinding; async-signal-safe.
  void (*remove_registered_files)() = nullptr;
};

// Raised whenever OpenedWindow, WindowRequest or the entry point change meaning.
inline constexpr int WINDOW_MODULE_INTERFACE = 1;
inline constexpr const char* WINDOW_MODULE_FILE = "kelvanto-window.so";
inline constexpr const char* WINDOW_MODULE_ENTRY = "kelvanto_open_window";

}  // namespace kelvanto

extern "C" {
// Opens the window on the display the environment names, showing request->screen.
// Null when no window can be opened there, or when the request is not of the module's
// own interface. Writes no message. The caller deletes the window it returns.
using KelvantoOpenWindow = kelvanto::OpenedWindow* (*)(const kelvanto::WindowRequest* request);
}
