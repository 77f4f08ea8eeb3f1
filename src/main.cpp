#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "base/tables.h"
#include "driver/driver.h"
#include "frontend/terminal/terminal_frontend.h"
#ifdef KELVANTO_HAVE_WINDOW
#include "frontend/window/window_frontend.h"
#endif
#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "platform/posix_files.h"

namespace kelvanto {
namespace {

constexpr const char* version_text = "kelvanto 4.0\n";
constexpr const char* usage_text =
    "Usage: kelvanto [OUTPUT-NAME...]\n"
    "Converts a free-format data document into a fixed-format data file.\n"
    "The program asks for the document and the output file when it starts.\n"
    "Arguments name the output file when the overwrite question is not answered yes.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "See kelvanto(1) and docs/guide.md.\n";

RunOutcome run_with(ScreenState& screen, LineInput& input, ScreenEvents& events,
                    const std::vector<std::string>& arguments) {
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  PosixFiles files;
  Session session(video, console, files, events);
  session.spare_output_names = arguments;
  auto tables = std::make_unique<RunTables>();
  return run_program(session, *tables);
}

int exit_with(const RunOutcome& outcome) {
  for (const std::string& note : outcome.notes) std::fprintf(stderr, "kelvanto: %s\n", note.c_str());
  if (!outcome.error.empty()) std::fprintf(stderr, "kelvanto: %s\n", outcome.error.c_str());
  return outcome.exit_status;
}

// The window when the run is interactive and a display takes one; otherwise the
// terminal, without a word about the window.
int run_in_chosen_frontend(const std::vector<std::string>& arguments) {
  const bool input_is_terminal = isatty(STDIN_FILENO) == 1;
  auto screen = std::make_unique<ScreenState>();
#ifdef KELVANTO_HAVE_WINDOW
  if (input_is_terminal) {
    if (auto window = WindowFrontend::open(*screen)) {
      const RunOutcome outcome = run_with(*screen, *window, *window, arguments);
      window->finish();
      return exit_with(outcome);
    }
  }
#endif
  TerminalView view(stdout, isatty(STDOUT_FILENO) == 1, input_is_terminal);
  TerminalInput input(stdin, stdout);
  const RunOutcome outcome = run_with(*screen, input, view, arguments);
  view.video_mode_set(TEXT_MODE);  // end the transcript's last line
  std::fflush(stdout);
  return exit_with(outcome);
}

}  // namespace
}  // namespace kelvanto

int main(int argc, char** argv) {
  using namespace kelvanto;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::fputs(version_text, stdout);
    return 0;
  }

  return run_in_chosen_frontend(arguments);
}
