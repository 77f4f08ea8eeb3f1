// The entry point of the window module, the one symbol it exports, and the module's
// stand-ins for the functions of the program's state that the window frontend calls.
#include "frontend/window/window_module.h"

#include "frontend/window/window_frontend.h"
#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

void (*program_remove_registered_files)() = nullptr;

}  // namespace

// The registered files are the program's: the program removes them.
void remove_registered_files() {
  if (program_remove_registered_files) program_remove_registered_files();
}

}  // namespace kelvanto

extern "C" __attribute__((visibility("default"))) kelvanto::OpenedWindow* kelvanto_open_window(
    const kelvanto::WindowRequest* request) {
  using kelvanto::WindowRequest;
  if (!request || request->interface != kelvanto::WINDOW_MODULE_INTERFACE ||
      request->request_size != sizeof(WindowRequest) ||
      request->screen_size != sizeof(kelvanto::ScreenState) || !request->screen ||
      !request->remove_registered_files)
    return nullptr;
  kelvanto::program_remove_registered_files = request->remove_registered_files;
  // Nothing may leave a C function; a window that cannot be made is no window.
  try {
    return kelvanto::WindowFrontend::open(*request->screen, request->colours).release();
  } catch (...) {
    return nullptr;
  }
}

// The loader finds the entry point by its name and calls it through this type; the
// two must agree.
[[maybe_unused]] static constexpr KelvantoOpenWindow entry_has_the_loaders_type = &kelvanto_open_window;
