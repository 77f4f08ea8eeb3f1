#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/run_errors.h"
#include "common/tables.h"
#include "driver/driver.h"
#include "frontend/terminal/terminal_frontend.h"
#include "platform/emulated_console.h"
#include "platform/emulated_video.h"
#include "platform/posix_files.h"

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

}  // namespace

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

  const bool input_is_terminal = isatty(STDIN_FILENO) == 1;
  const bool output_is_terminal = isatty(STDOUT_FILENO) == 1;
  auto screen = std::make_unique<ScreenState>();
  TerminalView view(stdout, output_is_terminal, input_is_terminal);
  TerminalInput input(stdin, stdout);
  EmulatedVideo video(*screen, view);
  EmulatedConsole console(*screen, input, view);
  PosixFiles files;
  Session session(video, console, files, view);
  session.spare_output_names = arguments;
  auto tables = std::make_unique<RunTables>();

  const RunOutcome outcome = run_program(session, *tables);
  view.video_mode_set(TEXT_MODE);  // end the transcript's last line
  std::fflush(stdout);
  if (!outcome.error.empty()) std::fprintf(stderr, "kelvanto: %s\n", outcome.error.c_str());
  return outcome.exit_status;
}
