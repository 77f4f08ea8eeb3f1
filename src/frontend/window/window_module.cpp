// The entry point of the window module, the one symbol it exports.
#include "frontend/window/window_module.h"

#include "frontend/window/window_frontend.h"

extern "C" __attribute__((visibility("default"))) kelvanto::OpenedWindow* kelvanto_open_window(
    int interface, std::size_t screen_size, const kelvanto::ScreenState* screen) {
  if (interface != kelvanto::WINDOW_MODULE_INTERFACE || screen_size != sizeof(kelvanto::ScreenState) ||
      !screen)
    return nullptr;
  // Nothing may leave a C function; a window that cannot be made is no window.
  try {
    return kelvanto::WindowFrontend::open(*screen).release();
  } catch (...) {
    return nullptr;
  }
}

// The loader finds the entry point by its name and calls it through this type; the
// two must agree.
[[maybe_unused]] static constexpr KelvantoOpenWindow entry_has_the_loaders_type = &kelvanto_open_window;
