#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "base/tables.h"
#include "driver/driver.h"
#include "driver/stats_output.h"
#include "frontend/terminal/terminal_frontend.h"
#include "frontend/terminal/visible_text.h"
#ifdef KELVANTO_HAVE_WINDOW
#include "frontend/window/window_loader.h"
#endif
#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "platform/posix_files.h"
#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

constexpr const char* version_text = "kelvanto 4.0\n";
constexpr const char* usage_line =
    "Usage: kelvanto [--help] [--version] [--no-color] [--syntax FILE] [--sav FILE] [--dta FILE]"
    " [--missing CODES] [--] [OUTPUT-NAME...]";
constexpr const char* help_text =
    "Converts a free-format data document into a fixed-format data file.\n"
    "The program asks for the document and the output file when it starts.\n"
    "Arguments name the output file when the overwrite question is not answered yes;\n"
    "an existing file of such a name is asked about as well.\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --no-color       no colours in the transcript (nor when NO_COLOR is set to anything)\n"
    "  --syntax FILE    also write FILE, a PSPP syntax file that reads the output\n"
    "                   (written only when the conversion completes; an existing\n"
    "                   FILE is asked about first)\n"
    "  --sav FILE       also write FILE, an SPSS system file of the same cases, with\n"
    "                   formats and value labels (read by SPSS, PSPP, R and pandas;\n"
    "                   written, and asked about, as the syntax file is)\n"
    "  --dta FILE       also write FILE, a Stata file of the same cases (read by\n"
    "                   Stata, R and pandas; written as the syntax file is)\n"
    "  --missing CODES  codes that mean a missing answer, such as -9,-8 (at most 3):\n"
    "                   user-missing values in the syntax file and the SPSS file,\n"
    "                   missing values .a, .b, .c in the Stata file\n"
    "  --jobs N         read the data section on N threads (default: one per hardware\n"
    "                   thread; 1 reads it on one); the output is the same at any number\n"
    "  --               the arguments after it are names, even when they begin with -\n"
    "The manual page is kelvanto(1), the user guide /usr/share/doc/kelvanto/guide.md.gz;\n"
    "in the source tree they are docs/kelvanto.1 and docs/guide.md.\n";

constexpr int MAX_JOBS = 1024;

// A count of jobs: digits alone, from 1 to MAX_JOBS.
bool parse_jobs(const std::string& text, int& jobs) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  jobs = std::stoi(text);
  return jobs >= 1 && jobs <= MAX_JOBS;
}

// Every line on standard error shows control characters as the transcript does.
void report(const std::string& text) { std::fprintf(stderr, "kelvanto: %s\n", visible_text(text).c_str()); }

// Whether argument is the option, alone or with "=" and its value.
bool is_option(const std::string& argument, const std::string& option) {
  return argument == option || argument.starts_with(option + "=");
}

// The value of an option: the next argument, whatever it begins with, or what follows
// "=". A missing or empty value is reported with the usage line.
bool option_value(int argc, char** argv, int& i, const std::string& option, const std::string& what,
                  std::string& value) {
  const std::string argument = argv[i];
  const bool joined = argument != option;
  if (!joined && i + 1 == argc) {
    report(option + " needs " + what + "; " + usage_line);
    return false;
  }
  value = joined ? argument.substr(option.size() + 1) : std::string(argv[++i]);
  if (value.empty()) {
    report(option + " needs " + what + "; " + usage_line);
    return false;
  }
  return true;
}

// What the command line asks of the run.
struct RunRequest {
  std::vector<std::string> names;               // output names for the fallback path
  std::string syntax_name;                      // --syntax
  std::vector<Session::StatsFile> stats_files;  // --sav and --dta, in order
  std::size_t syntax_question_at = 0;           // of those, the ones before --syntax
  std::vector<MissingCode> missing_codes;       // --missing
  int jobs = 0;                                 // --jobs; 0: one per hardware thread
};

// The local date of the run, as the syntax file records it.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = {};
  if (::localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0)
    return "an unknown date";
  return text;
}

RunOutcome run_with(ScreenState& screen, LineInput& input, ScreenEvents& events, const RunRequest& request) {
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  PosixFiles files;
  Session session(video, console, files, events);
  session.spare_output_names = request.names;
  session.syntax_name = request.syntax_name;
  for (const Session::StatsFile& stats : request.stats_files)
    session.stats_files.push_back({stats.format, stats.name, nullptr});
  session.syntax_question_at = request.syntax_question_at;
  session.missing_codes = request.missing_codes;
  session.jobs = request.jobs;
  session.run_date = today();
  auto tables = std::make_unique<RunTables>();
  return run_program(session, *tables);
}

// A run whose transcript could not be written ends as a fatal error, even where the
// failure came after the run's last question.
int exit_with(RunOutcome outcome, const std::string& transcript_failure) {
  if (outcome.error.empty() && !transcript_failure.empty()) {
    outcome.exit_status = EXIT_FATAL;
    outcome.error = transcript_failure;
  }
  for (const std::string& note : outcome.notes) report(note);
  if (!outcome.error.empty()) report(outcome.error);
  return outcome.exit_status;
}

// The window when the run is interactive and a display takes one; otherwise the
// terminal, without a word about the window. The window's module, and SDL with it, is
// loaded only when the run is interactive and a display is named.
int run_in_chosen_frontend(const RunRequest& request, bool colours) {
  const bool input_is_terminal = isatty(STDIN_FILENO) == 1;
  auto screen = std::make_unique<ScreenState>();
#ifdef KELVANTO_HAVE_WINDOW
  if (input_is_terminal) {
    if (auto window = open_window_from_module(*screen, colours)) {
      const RunOutcome outcome = run_with(*screen, *window, *window, request);
      // The window goes when the program ends: the terminal keeps what the run did.
      window->finish(outcome.exit_status);
      return exit_with(outcome, window->transcript_failure());
    }
  }
#endif
  // The terminal shows the transcript and the screen's texts, never its pixels: the
  // framebuffer is not drawn.
  screen->pixels_kept = false;
  TerminalView view(stdout, isatty(STDOUT_FILENO) == 1, input_is_terminal, colours);
  TerminalInput input(stdin, view);
  const RunOutcome outcome = run_with(*screen, input, view, request);
  view.video_mode_set(TEXT_MODE);  // end the transcript's last line
  try {
    view.flush();
  } catch (const FatalError&) {
    // Kept in view.failure().
  }
  return exit_with(outcome, view.failure());
}

// Text for standard output outside a run; a failure to write it is reported too.
int print_and_exit(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report(std::string("cannot write to standard output: ") + std::strerror(errno));
    return EXIT_FATAL;
  }
  return EXIT_COMPLETED;
}

}  // namespace
}  // namespace kelvanto

int main(int argc, char** argv) {
  using namespace kelvanto;
  // Every argument that begins with "-" is an option, up to "--"; the others are the
  // output names of the fallback path, in order.
  RunRequest request;
  std::vector<std::string>& names = request.names;
  bool have_syntax = false;
  bool have_missing = false;
  bool options_ended = false;
  bool no_color = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (options_ended || !argument.starts_with('-')) {
      names.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help") {
      return print_and_exit((std::string(usage_line) + "\n" + help_text).c_str());
    } else if (argument == "--version") {
      return print_and_exit(version_text);
    } else if (argument == "--no-color") {
      no_color = true;
    } else if (is_option(argument, "--syntax") || is_option(argument, "--sav") ||
               is_option(argument, "--dta")) {
      const std::string option = argument.substr(0, argument.find('='));
      std::string name;
      if (!option_value(argc, argv, i, option, "a file name", name)) return EXIT_FATAL;
      if (option != "--syntax" && !stats_files_built()) {
        report(option +
               " is left out of this build: ReadStat (libreadstat-dev) was not found when it was built");
        return EXIT_FATAL;
      }
      // Each file is named once, and no two of them share a name.
      std::vector<std::pair<std::string, std::string>> named;  // option, name
      if (have_syntax) named.emplace_back("--syntax", request.syntax_name);
      for (const Session::StatsFile& stats : request.stats_files)
        named.emplace_back(stats.format == StatsFormat::sav ? "--sav" : "--dta", stats.name);
      for (const auto& [earlier, earlier_name] : named) {
        if (earlier == option || earlier_name == name) {
          report((earlier == option ? option + " given twice"
                                    : earlier + " and " + option + " name the same file " + name) +
                 "; " + usage_line);
          return EXIT_FATAL;
        }
      }
      if (option == "--syntax") {
        request.syntax_name = name;
        request.syntax_question_at = request.stats_files.size();
        have_syntax = true;
      } else {
        request.stats_files.push_back(
            {option == "--sav" ? StatsFormat::sav : StatsFormat::dta, name, nullptr});
      }
    } else if (is_option(argument, "--missing")) {
      std::string codes;
      if (!option_value(argc, argv, i, "--missing", "codes", codes)) return EXIT_FATAL;
      if (have_missing) {
        report(std::string("--missing given twice; ") + usage_line);
        return EXIT_FATAL;
      }
      if (const std::string fault = parse_missing_codes(codes, request.missing_codes); !fault.empty()) {
        report(fault + "; " + usage_line);
        return EXIT_FATAL;
      }
      have_missing = true;
    } else if (argument == "--jobs" || argument.starts_with("--jobs=")) {
      const bool joined = argument != "--jobs";
      if (!joined && i + 1 == argc) {
        report("--jobs needs a number; " + std::string(usage_line));
        return EXIT_FATAL;
      }
      const std::string count = joined ? argument.substr(std::strlen("--jobs=")) : std::string(argv[++i]);
      if (!parse_jobs(count, request.jobs)) {
        report("--jobs takes a number from 1 to " + std::to_string(MAX_JOBS) + ", not " + count);
        return EXIT_FATAL;
      }
    } else {
      report("unknown option " + argument + "; " + usage_line);
      return EXIT_FATAL;
    }
  }

  if (have_missing && !have_syntax && request.stats_files.empty()) {
    report(
        std::string("--missing marks codes in the files of --syntax, --sav and --dta, and none is given; ") +
        usage_line);
    return EXIT_FATAL;
  }

  // A file too large for its limit is a write error to report, not a silent end.
  ::signal(SIGXFSZ, SIG_IGN);
  install_signal_cleanup();
  return run_in_chosen_frontend(request, colours_wanted(no_color));
}
