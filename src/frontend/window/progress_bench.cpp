// The cost of keeping the window alive during a long pass: a census-like loop of
// 1,000,000 steps, each scanning one data line and turning the spinner, once with the
// window frontend listening and once with the terminal frontend writing to a pipe.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/spinner.h"
#include "frontend/terminal/terminal_frontend.h"
#include "frontend/window/window_frontend.h"
#include "platform/emulated_console.h"
#include "platform/emulated_video.h"
#include "platform/memory_files.h"
#include "screen/display.h"

namespace kelvanto {
namespace {

constexpr long steps = 1000000;

struct NoInput final : LineInput {
  std::optional<TypedLine> read_line(ConsoleEcho&) override { return std::nullopt; }
};

// One data line measured as the census does: values split at blanks, widths kept.
int scan(const std::string& line, int* widest) {
  int field = 0, width = 0;
  for (char ch : line) {
    if (ch == ' ') {
      if (width > widest[field]) widest[field] = width;
      if (width > 0) ++field;
      width = 0;
    } else {
      ++width;
    }
  }
  if (width > widest[field]) widest[field] = width;
  return field;
}

double census_seconds(ScreenState& screen, ScreenEvents& events) {
  NoInput input;
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  MemoryFiles files;
  Session session(video, console, files, events);
  set_video_mode(session, GRAPHICS_MODE);
  int widest[16] = {};
  long fields = 0;
  std::string line = "1 1 34 2 1200.50";
  const auto start = std::chrono::steady_clock::now();
  for (long step = 0; step < steps; ++step) {
    line[0] = static_cast<char>('0' + step % 10);
    fields += scan(line, widest);
    spin_progress(session);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (fields != 4 * steps) std::fprintf(stderr, "unexpected field count %ld\n", fields);
  return spent.count();
}

}  // namespace
}  // namespace kelvanto

int main() {
  using namespace kelvanto;
  auto screen = std::make_unique<ScreenState>();
  std::FILE* pipe_out = popen("cat > /dev/null", "w");
  TerminalView terminal(pipe_out, false, false);
  auto window = WindowFrontend::open(*screen);
  if (!window) {
    std::fprintf(stderr, "no display for the window\n");
    return 77;
  }
  double best_terminal = 1e9, best_window = 1e9;
  for (int round = 0; round < 5; ++round) {
    best_terminal = std::min(best_terminal, census_seconds(*screen, terminal));
    best_window = std::min(best_window, census_seconds(*screen, *window));
  }
  pclose(pipe_out);
  std::printf("census-like loop of %ld steps, best of 5: terminal %.1f ms, window %.1f ms, ratio %.3f\n",
              steps, best_terminal * 1e3, best_window * 1e3, best_window / best_terminal);
  return 0;
}
