// The cost of keeping the window alive during the passes: the census and the data pass
// of a run, over a document like the first benchmark document (1,000,000 cases of 12
// variables, held in memory), once with the window frontend listening and once with the
// terminal frontend writing to a pipe, in alternating rounds. The output lines are
// counted, not stored.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/tables.h"
#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "frontend/terminal/terminal_frontend.h"
#include "frontend/window/window_frontend.h"
#include "output/census.h"
#include "output/data_passes.h"
#include "output/data_writer.h"
#include "output/field_layout.h"
#include "testing/memory_files.h"
#include "ui/display.h"

namespace kelvanto {
namespace {

constexpr int CASES = 1000000;
constexpr int VARIABLES = 12;

struct NoInput final : LineInput {
  std::optional<TypedLine> read_line(ConsoleEcho&) override { return std::nullopt; }
};

struct CountingSink final : OutputSink {
  std::uint64_t bytes = 0;
  void write_line(std::string_view line) override { bytes += line.size() + 2; }
  void write_lines(std::string_view lines) override { bytes += lines.size(); }
};

// Values of the shapes the benchmark document has: integers of 1 to 5 digits, some
// negative, decimals with 1 to 3 places, a caret now and then.
std::string data_section() {
  std::mt19937 random(1999);
  std::string text;
  text.reserve(std::size_t{56} * CASES);
  char value[32];
  for (int line = 0; line < CASES; ++line) {
    for (int v = 0; v < VARIABLES; ++v) {
      if (v > 0) text += ' ';
      const unsigned pick = random();
      if (pick % 40 == 0) {
        text += '^';
        continue;
      }
      const int magnitude = static_cast<int>(random() % 100000) / (1 + static_cast<int>(pick % 100));
      const bool negative = v % 6 == 5 && pick % 3 == 0;
      if (v < 8)
        std::snprintf(value, sizeof value, "%s%d", negative ? "-" : "", magnitude);
      else
        std::snprintf(value, sizeof value, "%s%d.%0*d", negative ? "-" : "", magnitude % 3000, 1 + v % 3,
                      static_cast<int>(pick % 10));
      text += value;
    }
    text += '\n';
  }
  return text;
}

double passes_seconds(ScreenState& screen, ScreenEvents& events, const std::string& text,
                      std::uint64_t& bytes) {
  NoInput input;
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  Ui ui(video, console, events);
  set_video_mode(ui, GRAPHICS_MODE);
  RunTables tables;
  tables.variable_count = VARIABLES;
  tables.is_dropped.assign(VARIABLES, false);
  const auto document = document_over(text, 1 << 16);
  CountingSink sink;
  DataPasses passes{ui, *document, sink, 0};
  const auto start = std::chrono::steady_clock::now();
  take_census(passes, tables);
  lay_out_fields(tables);
  settle_field_kinds(tables);
  document->rewind();
  write_data(passes, tables);
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  bytes = sink.bytes;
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
  const std::string text = data_section();
  // Rounds alternate between the two so that a busy machine weighs on both alike.
  std::vector<double> terminal_times, window_times;
  std::uint64_t terminal_bytes = 0, window_bytes = 0;
  for (int round = 0; round < 21; ++round) {
    // The terminal run, as a piped run has it, draws no framebuffer.
    screen->pixels_kept = false;
    terminal_times.push_back(passes_seconds(*screen, terminal, text, terminal_bytes));
    screen->pixels_kept = true;
    window_times.push_back(passes_seconds(*screen, *window, text, window_bytes));
  }
  pclose(pipe_out);
  if (terminal_bytes != window_bytes || terminal_bytes == 0) {
    std::fprintf(stderr, "the two runs wrote %llu and %llu bytes\n",
                 static_cast<unsigned long long>(terminal_bytes),
                 static_cast<unsigned long long>(window_bytes));
    return 1;
  }
  auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const double terminal_median = median(terminal_times), window_median = median(window_times);
  std::printf(
      "the passes over %d cases (%.1f MB in, %.1f MB out), 21 rounds: median piped %.1f ms, window %.1f ms, "
      "window/piped %.3f (target at most 1.10)\n",
      CASES, static_cast<double>(text.size()) / 1e6, static_cast<double>(terminal_bytes) / 1e6,
      terminal_median * 1e3, window_median * 1e3, window_median / terminal_median);
  return 0;
}
