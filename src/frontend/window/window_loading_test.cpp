// Which libraries the real binary loads: SDL and the display libraries only when a
// window opens, from the window module; without a module that loads, the terminal
// takes over as it does without a display. The dynamic loader itself tells which
// libraries were initialised (LD_DEBUG=libs).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/run_errors.h"
#include "frontend/window/window_test_support.h"

namespace kelvanto {
namespace {

using window_testing::file_text;
using window_testing::on_path;
using window_testing::VirtualDisplay;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How the program's standard input is connected.
enum class Input { terminal, answers_file };

// The program run in folder with the dynamic loader logging to folder/ld.PID. On a
// terminal its output is read from the pseudo-terminal; otherwise standard input is the
// file folder/answers and the output goes to folder/output.
struct WatchedProgram {
  fs::path folder;
  pid_t pid = -1;
  int terminal = -1;
  std::string output;
  int status = -1;

  WatchedProgram(const fs::path& folder_, const fs::path& program, const std::vector<std::string>& arguments,
                 const std::string& display, Input input)
      : folder(folder_) {
    auto start = [&] {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir(folder.c_str()) != 0) _exit(127);
      unsetenv("WAYLAND_DISPLAY");
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      setenv("LD_DEBUG", "libs", 1);
      setenv("LD_DEBUG_OUTPUT", (folder / "ld").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    };
    if (input == Input::terminal) {
      pid = forkpty(&terminal, nullptr, nullptr, nullptr);
      if (pid == 0) start();
      fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    } else {
      pid = fork();
      if (pid == 0) {
        const int in = open((folder / "answers").c_str(), O_RDONLY);
        const int out = open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        start();
      }
    }
  }
  void type(const std::string& text) const {
    ASSERT_EQ(write(terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void drain() {
    if (terminal < 0) return;
    char buffer[512];
    ssize_t got;
    while ((got = read(terminal, buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<std::size_t>(got));
  }
  // The exit status, or -1 when it is still running after the timeout.
  int wait_for_exit(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      drain();
      int raw;
      if (waitpid(pid, &raw, WNOHANG) == pid) {
        drain();
        pid = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (terminal < 0) output = file_text(folder / "output");
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  // Every library the dynamic loader initialised in the program, by path.
  std::vector<std::string> initialised_libraries() const {
    std::vector<std::string> libraries;
    const std::string marker = "calling init: ";
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.path().filename().string().starts_with("ld.")) continue;
      std::istringstream log(file_text(entry.path()));
      for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find(marker);
        if (at != std::string::npos) libraries.push_back(line.substr(at + marker.size()));
      }
    }
    return libraries;
  }
  ~WatchedProgram() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (terminal >= 0) close(terminal);
  }
};

// The libraries of the window among those loaded: the module, SDL, and the X and
// Wayland client libraries.
std::vector<std::string> window_libraries(const std::vector<std::string>& loaded) {
  std::vector<std::string> found;
  for (const std::string& library : loaded)
    for (const char* name : {"kelvanto-window", "libSDL2", "libX11", "libxcb", "libwayland"})
      if (library.find(name) != std::string::npos) found.push_back(library);
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool contains(const std::vector<std::string>& libraries, const std::string& part) {
  for (const std::string& library : libraries)
    if (library.find(part) != std::string::npos) return true;
  return false;
}

// The names, then Enter for every header line and for the closing wait.
const std::string typed_answers = "survey.txt\nsurvey.dat\n" + std::string(40, '\n');

class WindowLoading : public testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool")) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true")
        FAIL() << "Xvfb or xdotool is not installed (install xvfb xdotool)";
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    root = fs::temp_directory_path() / ("kelvanto-loading-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A folder of its own for one run, with the example document and its answers.
  fs::path run_folder(const std::string& name) const {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    fs::copy_file(fs::path(KELVANTO_EXAMPLES) / "survey.txt", folder / "survey.txt");
    std::ofstream(folder / "answers", std::ios::binary) << typed_answers;
    return folder;
  }
  // The program copied into an installed tree of its own, root/name/bin/kelvanto; the
  // module, when prepare puts it there, goes where the program looks for it.
  fs::path installed_program(const std::string& name) const {
    const fs::path bin = root / name / "bin";
    fs::create_directories(bin);
    fs::copy_file(KELVANTO_BINARY, bin / "kelvanto");
    return bin / "kelvanto";
  }
  static fs::path module_place(const fs::path& program) {
    return program.parent_path() / KELVANTO_WINDOW_MODULE_FROM_PROGRAM / "kelvanto-window.so";
  }

  fs::path root;
  VirtualDisplay display{1024, 768};
};

TEST_F(WindowLoading, RunsWithoutAWindowLoadNeitherSdlNorTheDisplayLibraries) {
  ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    Input input;
    bool display_named;
    std::string expected_output;  // a part of it
  };
  const std::vector<Case> cases = {
      {"version", {"--version"}, Input::answers_file, true, "kelvanto 4.0\n"},
      {"piped-with-a-display", {}, Input::answers_file, true, "Processing is complete"},
      {"terminal-without-a-display", {}, Input::terminal, false, "Processing is complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = run_folder(c.name);
    WatchedProgram program(folder, KELVANTO_BINARY, c.arguments, c.display_named ? display.name : "",
                           c.input);
    if (c.input == Input::terminal) program.type(typed_answers);
    ASSERT_EQ(program.wait_for_exit(10s), EXIT_COMPLETED) << program.output;
    EXPECT_NE(program.output.find(c.expected_output), std::string::npos) << program.output;
    const std::vector<std::string> loaded = program.initialised_libraries();
    // The log is read: the C library is always in it.
    EXPECT_TRUE(contains(loaded, "libc.so")) << joined(loaded);
    EXPECT_EQ(joined(window_libraries(loaded)), "");
  }
}

// The module where an installed program looks for it, from the program's own folder.
TEST_F(WindowLoading, AWindowLoadsTheInstalledModuleAndSdlWithIt) {
  ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
  const fs::path program_path = installed_program("installed");
  fs::create_directories(module_place(program_path).parent_path());
  fs::copy_file(KELVANTO_WINDOW_MODULE, module_place(program_path));
  const fs::path folder = run_folder("run");
  WatchedProgram program(folder, program_path, {}, display.name, Input::terminal);

  const std::string search =
      "DISPLAY=" + display.name +
      " timeout 10 xdotool search --sync --onlyvisible --name '^Kelvanto$' > /dev/null";
  ASSERT_EQ(std::system(search.c_str()), 0) << "no window; the program wrote: " << program.output;
  const std::vector<std::string> loaded = program.initialised_libraries();
  const bool module_loaded = std::any_of(loaded.begin(), loaded.end(), [&](const std::string& library) {
    std::error_code ignored;
    return fs::equivalent(library, module_place(program_path), ignored);
  });
  EXPECT_TRUE(module_loaded) << joined(loaded);
  EXPECT_TRUE(contains(loaded, "libSDL2")) << joined(loaded);
}

TEST_F(WindowLoading, WithoutAModuleThatLoadsTheTerminalTakesOverSilently) {
  ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
  // The module as built, with the name of the SDL library it needs changed to one that
  // no system has: loading it fails as it does where SDL2 is not installed.
  const std::string sdl = "libSDL2-2.0.so.0";
  std::string without_sdl = file_text(KELVANTO_WINDOW_MODULE);
  ASSERT_NE(without_sdl.find(sdl), std::string::npos) << "the module names no " << sdl;
  for (std::size_t at = without_sdl.find(sdl); at != std::string::npos; at = without_sdl.find(sdl, at))
    without_sdl[at + sdl.size() - 1] = 'X';

  // The output file of the same answers piped, for the runs below to write alike.
  const fs::path piped_folder = run_folder("piped");
  WatchedProgram piped(piped_folder, KELVANTO_BINARY, {}, "", Input::answers_file);
  ASSERT_EQ(piped.wait_for_exit(10s), EXIT_COMPLETED) << piped.output;
  const std::string expected_output = file_text(piped_folder / "survey.dat");
  ASSERT_FALSE(expected_output.empty());

  struct Case {
    std::string name;
    std::string module;  // what lies where the module belongs; nothing when empty
  };
  const std::vector<Case> cases = {
      {"no-module", ""},
      {"not-a-library", "not a shared object\n"},
      {"sdl-missing", without_sdl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program_path = installed_program(c.name);
    if (!c.module.empty()) {
      fs::create_directories(module_place(program_path).parent_path());
      std::ofstream(module_place(program_path), std::ios::binary) << c.module;
    }
    const fs::path folder = run_folder(c.name + "-run");
    WatchedProgram program(folder, program_path, {}, display.name, Input::terminal);
    program.type(typed_answers);
    ASSERT_EQ(program.wait_for_exit(10s), EXIT_COMPLETED) << program.output;
    EXPECT_NE(program.output.find("Enter name of data file:"), std::string::npos) << program.output;
    EXPECT_NE(program.output.find("Processing is complete. Press enter to end."), std::string::npos)
        << program.output;
    for (const char* unwanted : {"kelvanto:", "SDL", "error", "kelvanto-window"})
      EXPECT_EQ(program.output.find(unwanted), std::string::npos) << unwanted << " in " << program.output;
    EXPECT_EQ(file_text(folder / "survey.dat"), expected_output);
    EXPECT_EQ(joined(window_libraries(program.initialised_libraries())), "");
  }
}

}  // namespace
}  // namespace kelvanto
