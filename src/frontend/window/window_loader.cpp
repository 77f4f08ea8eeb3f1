#include "frontend/window/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

// The folder of the running program, from the link the kernel keeps to it (symbolic
// links resolved); empty when it cannot be read.
std::string program_folder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  const std::string program(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// Where the module may be: the private library folder of an installed program, found
// from the program's own folder so that the installed tree can be moved; then beside
// the program, as in the build tree.
std::vector<std::string> module_candidates() {
  const std::string folder = program_folder();
  if (folder.empty()) return {};
  return {folder + "/" + KELVANTO_WINDOW_MODULE_FROM_PROGRAM + "/" + WINDOW_MODULE_FILE,
          folder + "/" + WINDOW_MODULE_FILE};
}

}  // namespace

std::unique_ptr<OpenedWindow> open_window_from_module(const ScreenState& screen, bool colours) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  for (const std::string& candidate : module_candidates()) {
    if (access(candidate.c_str(), F_OK) != 0) continue;
    // The first module there is the one: a module that cannot be loaded (SDL2 missing,
    // say) is not passed over for another one. It stays loaded to the end of the run,
    // since the window's code lives in it; SDL has been shut down when it opens none.
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    auto open = reinterpret_cast<KelvantoOpenWindow>(dlsym(module, WINDOW_MODULE_ENTRY));
    if (!open) return nullptr;
    WindowRequest request;
    request.interface = WINDOW_MODULE_INTERFACE;
    request.request_size = sizeof request;
    request.screen_size = sizeof(ScreenState);
    request.screen = &screen;
    request.colours = colours;
    request.remove_registered_files = &remove_registered_files;
    return std::unique_ptr<OpenedWindow>(open(&request));
  }
  return nullptr;
}

}  // namespace kelvanto
