// The cost of keeping the window alive during a long pass: a census-like loop of
// 1,000,000 steps, each scanning one data line and turning the spinner, once with the
// window frontend listening and once with the terminal frontend writing to a pipe.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "frontend/terminal/terminal_frontend.h"
#include "frontend/window/window_frontend.h"
#include "ui/display.h"
#include "ui/spinner.h"

namespace kelvanto {
namespace {

constexpr long steps = 1000000;

struct NoInput final : LineInput {
  std::optional<TypedLine> read_line(ConsoleEcho&) override { return std::nullopt; }
};

// One data line measured as the census does: every value read as a number, the widest
// of each field kept.
int scan(const std::string& line, int* widest) {
  int field = 0;
  const char* p = line.c_str();
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) return field;
    char* end;
    const double value = std::strtod(p, &end);
    const int width = static_cast<int>(end - p);
    if (width > widest[field] && value >= 0) widest[field] = width;
    ++field;
    p = end;
  }
}

double census_seconds(ScreenState& screen, ScreenEvents& events) {
  NoInput input;
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  Ui ui(video, console, events);
  set_video_mode(ui, GRAPHICS_MODE);
  int widest[16] = {};
  long fields = 0;
  std::string line = "1 1 34 2 1200.50";
  const auto start = std::chrono::steady_clock::now();
  for (long step = 0; step < steps; ++step) {
    line[0] = static_cast<char>('0' + step % 10);
    fields += scan(line, widest);
    spin_progress(ui);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (fields != 5 * steps) std::fprintf(stderr, "unexpected field count %ld\n", fields);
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
  // Rounds alternate between the two so that a busy machine weighs on both alike.
  std::vector<double> terminal_times, window_times;
  for (int round = 0; round < 21; ++round) {
    terminal_times.push_back(census_seconds(*screen, terminal));
    window_times.push_back(census_seconds(*screen, *window));
  }
  pclose(pipe_out);
  auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const double terminal_median = median(terminal_times), window_median = median(window_times);
  const double terminal_best = *std::min_element(terminal_times.begin(), terminal_times.end());
  const double window_best = *std::min_element(window_times.begin(), window_times.end());
  std::printf(
      "census-like loop of %ld steps, 21 rounds: median terminal %.1f ms, window %.1f ms, ratio %.3f; "
      "best %.1f ms, %.1f ms, ratio %.3f\n",
      steps, terminal_median * 1e3, window_median * 1e3, window_median / terminal_median, terminal_best * 1e3,
      window_best * 1e3, window_best / terminal_best);
  return 0;
}
