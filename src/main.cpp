#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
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
#include "platform/local_date.h"
#include "platform/posix_files.h"
#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

constexpr const char* version_text = "kelvanto 4.0\n";

// The options, in the order the usage line and --help list them. An option with a
// value takes it from the next argument, whatever that begins with, or after "=".
enum class OptionId { help, version, no_color, syntax, sav, dta, missing, jobs };
struct Option {
  OptionId id;
  const char* name;
  const char* short_name;  // nullptr when there is none
  const char* value;       // what the value is called; nullptr for an option without one
  const char* missing;     // what the error says is missing when the value is not given
  const char* help;        // its lines in --help, "\n" between them
};
constexpr Option options[] = {
    {OptionId::help, "--help", "-h", nullptr, nullptr, "show this text and exit"},
    {OptionId::version, "--version", "-V", nullptr, nullptr, "show the version and exit"},
    {OptionId::no_color, "--no-color", nullptr, nullptr, nullptr,
     "no colours in the transcript; NO_COLOR set to anything but the\n"
     "empty text does the same"},
    {OptionId::syntax, "--syntax", nullptr, "FILE", "a file name",
     "also write FILE, a PSPP syntax file that reads the output\n"
     "(written only when the conversion completes; an existing\n"
     "FILE is asked about first)"},
    {OptionId::sav, "--sav", nullptr, "FILE", "a file name",
     "also write FILE, an SPSS system file of the same cases, with\n"
     "formats and value labels (read by SPSS, PSPP, R and pandas;\n"
     "written, and asked about, as the syntax file is)"},
    {OptionId::dta, "--dta", nullptr, "FILE", "a file name",
     "also write FILE, a Stata file of the same cases (read by\n"
     "Stata, R and pandas; written as the syntax file is)"},
    {OptionId::missing, "--missing", nullptr, "CODES", "codes",
     "codes that mean a missing answer, such as -9,-8 (at most 3):\n"
     "user-missing values in the syntax file and the SPSS file,\n"
     "missing values .a, .b, .c in the Stata file"},
    {OptionId::jobs, "--jobs", nullptr, "N", "a number",
     "read the data section on N threads (default: one per hardware\n"
     "thread; 1 reads it on one); the output is the same at any number"},
};

std::string usage_line() {
  std::string line = "Usage: kelvanto";
  for (const Option& option : options) {
    line += " [";
    if (option.short_name) line += std::string(option.short_name) + "|";
    line += option.name;
    if (option.value) line += std::string(" ") + option.value;
    line += "]";
  }
  return line + " [--] [OUTPUT-NAME...]";
}

// One option's lines of --help: its spellings in a column of their own, then its text.
std::string help_entry(const std::string& spelling, std::string_view text) {
  constexpr std::size_t column = 17;
  std::string entry =
      "  " + spelling + std::string(spelling.size() < column ? column - spelling.size() : 1, ' ');
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    entry += std::string(text.substr(start, end - start)) + "\n";
    if (end == std::string_view::npos) break;
    start = end + 1;
    entry += std::string(2 + column, ' ');
  }
  return entry;
}

std::string help_text() {
  std::string text = usage_line() + "\n" +
                     "Converts a free-format data document into a fixed-format data file.\n"
                     "The program asks for the document and the output file when it starts.\n"
                     "Arguments name the output file when the overwrite question is not answered yes;\n"
                     "an existing file of such a name is asked about as well.\n";
  for (const Option& option : options) {
    std::string spelling = option.short_name ? std::string(option.short_name) + ", " : std::string();
    spelling += option.name;
    if (option.value) spelling += std::string(" ") + option.value;
    text += help_entry(spelling, option.help);
  }
  return text + help_entry("--", "the arguments after it are names, even when they begin with -") +
         "The manual page is kelvanto(1), the user guide /usr/share/doc/kelvanto/guide.md.gz;\n"
         "in the source tree they are docs/kelvanto.1 and docs/guide.md.\n";
}

// The option an argument names, with its value when it is joined by "=" (a spelling
// of its own counts first); nullptr for an unknown option.
const Option* find_option(const std::string& argument, std::optional<std::string>& joined_value) {
  joined_value.reset();
  for (const Option& option : options)
    if (argument == option.name || (option.short_name && argument == option.short_name)) return &option;
  for (const Option& option : options) {
    const std::string prefix = std::string(option.name) + "=";
    if (option.value && argument.starts_with(prefix)) {
      joined_value = argument.substr(prefix.size());
      return &option;
    }
  }
  return nullptr;
}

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

// What the command line asks of the run.
struct RunRequest {
  std::vector<std::string> names;               // output names for the fallback path
  std::string syntax_name;                      // --syntax
  std::vector<Session::StatsFile> stats_files;  // --sav and --dta, in order
  std::size_t syntax_question_at = 0;           // of those, the ones before --syntax
  std::vector<MissingCode> missing_codes;       // --missing
  int jobs = 0;                                 // --jobs; 0: one per hardware thread
};

RunOutcome run_with(ScreenState& screen, LineInput& input, ScreenEvents& events, const RunRequest& request) {
  EmulatedVideo video(screen, events);
  EmulatedConsole console(screen, input, events);
  PosixFiles files(report);
  Session session(video, console, files, events);
  session.spare_output_names = request.names;
  session.syntax_name = request.syntax_name;
  for (const Session::StatsFile& stats : request.stats_files)
    session.stats_files.push_back({stats.format, stats.name, nullptr});
  session.syntax_question_at = request.syntax_question_at;
  session.missing_codes = request.missing_codes;
  session.jobs = request.jobs;
  session.run_date = local_date();
  session.report_note = report;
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

// An exception that escapes where none may (a destructor, a thread) ends the program
// without the raw text of the runtime: the temporary files go first, and memory that ran
// out is said as a run that runs out of it says it.
[[noreturn]] void end_on_escaped_exception() {
  remove_registered_files();
  const auto say = [](const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); };
  try {
    if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    say("kelvanto: out of memory\n");
    std::_Exit(EXIT_FATAL);
  } catch (const std::exception& error) {
    say("kelvanto: internal error: ");
    say(error.what());
    say("\n");
  } catch (...) {
  }
  std::abort();  // a fault of the program: its core is wanted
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
  bool have_syntax = false;
  bool have_missing = false;
  bool options_ended = false;
  bool no_color = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (options_ended || !argument.starts_with('-')) {
      request.names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::optional<std::string> value;
    const Option* option = find_option(argument, value);
    if (!option) {
      report("unknown option " + argument + "; " + usage_line());
      return EXIT_FATAL;
    }
    if (option->value && !value) {
      if (i + 1 == argc) {
        report(std::string(option->name) + " needs " + option->missing + "; " + usage_line());
        return EXIT_FATAL;
      }
      value = argv[++i];
    }
    switch (option->id) {
      case OptionId::help:
        return print_and_exit(help_text().c_str());
      case OptionId::version:
        return print_and_exit(version_text);
      case OptionId::no_color:
        no_color = true;
        break;
      case OptionId::syntax:
      case OptionId::sav:
      case OptionId::dta: {
        const std::string name = option->name;
        if (value->empty()) {
          report(name + " needs a file name; " + usage_line());
          return EXIT_FATAL;
        }
        if (option->id != OptionId::syntax && !stats_files_built()) {
          report(name + " is left out of this build, which has no ReadStat (libreadstat-dev)");
          return EXIT_FATAL;
        }
        // Each file is named once, and no two of them share a name.
        std::vector<std::pair<std::string, std::string>> named;  // option, file
        if (have_syntax) named.emplace_back("--syntax", request.syntax_name);
        for (const Session::StatsFile& stats : request.stats_files)
          named.emplace_back(stats.format == StatsFormat::sav ? "--sav" : "--dta", stats.name);
        for (const auto& [earlier, file] : named) {
          if (earlier == name || file == *value) {
            report((earlier == name ? name + " given twice"
                                    : earlier + " and " + name + " name the same file " + file) +
                   "; " + usage_line());
            return EXIT_FATAL;
          }
        }
        if (option->id == OptionId::syntax) {
          request.syntax_name = *value;
          request.syntax_question_at = request.stats_files.size();
          have_syntax = true;
        } else {
          request.stats_files.push_back(
              {option->id == OptionId::sav ? StatsFormat::sav : StatsFormat::dta, *value, nullptr});
        }
        break;
      }
      case OptionId::missing:
        if (have_missing) {
          report("--missing given twice; " + usage_line());
          return EXIT_FATAL;
        }
        if (const std::string fault = parse_missing_codes(*value, request.missing_codes); !fault.empty()) {
          report(fault + "; " + usage_line());
          return EXIT_FATAL;
        }
        have_missing = true;
        break;
      case OptionId::jobs:
        if (!parse_jobs(*value, request.jobs)) {
          report("--jobs takes a number from 1 to " + std::to_string(MAX_JOBS) + ", not " + *value);
          return EXIT_FATAL;
        }
        break;
    }
  }

  if (have_missing && !have_syntax && request.stats_files.empty()) {
    report("--missing marks codes in the files of --syntax, --sav and --dta, and none is given; " +
           usage_line());
    return EXIT_FATAL;
  }

  // A file too large for its limit is a write error to report, not a silent end.
  ::signal(SIGXFSZ, SIG_IGN);
  install_signal_cleanup();
  std::set_terminate(end_on_escaped_exception);
  try {
    return run_in_chosen_frontend(request, colours_wanted(no_color));
  } catch (const std::bad_alloc&) {
    // Out of memory outside the run's own report of it: the files it opened are gone.
    report("out of memory");
    return EXIT_FATAL;
  }
}
