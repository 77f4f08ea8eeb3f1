#pragma once

#include <memory>

#include "emulation/screen_state.h"
#include "frontend/window/window_module.h"

namespace kelvanto {

// The window on the display the environment names, from the window module, with
// colours or without on the terminal's standard output; nothing
// when no display is named, when the module or the libraries it needs cannot be
// loaded, or when no window can be opened. No message is written then, so that the
// terminal takes over exactly as it does without a display. The module is loaded only
// here, and only when a display is named.
std::unique_ptr<OpenedWindow> open_window_from_module(const ScreenState& screen, bool colours);

}  // namespace kelvanto
