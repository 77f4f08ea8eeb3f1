// The real binary in a window on a virtual X display: answers typed with xdotool, the
// window read back through the X server and compared, pixel for pixel, with the screen
// of the same run made in-process at every moment the run waits for a line.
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
#include <thread>

#include "base/run_errors.h"
#include "emulation/console_font.h"
#include "emulation/palette.h"
#include "frontend/window/window_frontend.h"
#include "frontend/window/window_test_support.h"
#include "testing/test_platform.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/message.h"
#include "ui/spinner.h"

// Last: the X headers define macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelvanto {
namespace {

using window_testing::file_text;
using window_testing::on_path;
using window_testing::VirtualDisplay;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string command_output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// The run in-process on the test platform, keeping the screen as it stands at every
// read. Reads beyond the answers get an empty line (Enter), as the test types there;
// at close_at_read the read ends the run as a closed window would.
struct InProcessRun {
  TestPlatform t;
  std::vector<ScreenState> shown_at_read;
  RunOutcome outcome;
  InProcessRun(std::vector<std::string> answers, const std::string& document, int close_at_read = -1,
               const std::string* old_output = nullptr)
      : t(std::move(answers)) {
    t.answer(std::vector<std::string>(60, ""));
    t.files.files["survey.txt"] = document;
    if (old_output) t.files.files["survey.dat"] = *old_output;
    t.input.before_read = [this, close_at_read] {
      const int read = static_cast<int>(shown_at_read.size());
      shown_at_read.push_back(t.screen);
      if (read == close_at_read) throw FatalError("window closed");
    };
    outcome = t.run();
  }
};

// The binary started in folder with a pseudo-terminal as its standard streams, with
// the arguments given; no_color is the value NO_COLOR gets (unset when nullptr). With
// then, a shell starts the binary and runs those commands after it on the same
// terminal; the exit status is still the binary's.
struct Program {
  pid_t pid = -1;
  int terminal = -1;
  std::string output;  // what it wrote to the terminal, standard error included
  int status = -1;

  Program(const fs::path& folder, const std::string& display, std::vector<std::string> arguments = {},
          const char* no_color = nullptr, const char* then = nullptr) {
    pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir(folder.c_str()) != 0) _exit(127);
      unsetenv("WAYLAND_DISPLAY");
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      if (no_color) {
        setenv("NO_COLOR", no_color, 1);
      } else {
        unsetenv("NO_COLOR");
      }
      std::string script = then ? "\"$0\" \"$@\"; status=$?; " + std::string(then) + "; exit $status" : "";
      std::vector<char*> argv;
      if (then) {
        for (const char* word : {"/bin/bash", "-c", script.c_str()}) argv.push_back(const_cast<char*>(word));
      }
      argv.push_back(const_cast<char*>(KELVANTO_BINARY));
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
  }
  void drain() {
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
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  ~Program() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (terminal >= 0) close(terminal);
  }
};

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// A request that fails (a window partly off the screen cannot be read) gives no capture
// instead of ending the test.
int note_x_error(Display*, XErrorEvent*) { return 0; }

Capture capture(Display* x, Window window) {
  Capture shot;
  XSetErrorHandler(note_x_error);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes)) return shot;
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.rgb.resize(static_cast<std::size_t>(shot.width * shot.height));
  for (int y = 0; y < shot.height; ++y)
    for (int xx = 0; xx < shot.width; ++xx)
      shot.rgb[static_cast<std::size_t>(y * shot.width + xx)] =
          static_cast<std::uint32_t>(XGetPixel(image, xx, y) & 0xFFFFFF);  // a 24-bit TrueColor visual
  XDestroyImage(image);
  return shot;
}

struct Comparison {
  long mismatches = 0;
  std::string first;
};

// The colour the emulated screen has at picture pixel (x, y). In the text mode the two
// bottom rows of the cursor's cell may also show the blinking cursor.
std::uint32_t expected_colour(const ScreenState& screen, int x, int y, bool& may_be_cursor) {
  may_be_cursor = false;
  if (screen.mode == GRAPHICS_MODE) return vga_palette[screen.pixel(x, y)];
  const int column = x / CELL_WIDTH, row = y / CELL_HEIGHT;
  const TextCell& cell = screen.cell(column, row);
  const auto bits =
      console_font[static_cast<unsigned char>(cell.ch)][static_cast<std::size_t>(y % CELL_HEIGHT)];
  may_be_cursor =
      column == screen.cursor_column && row == screen.cursor_row && y % CELL_HEIGHT >= CELL_HEIGHT - 2;
  return (bits & (0x80 >> (x % CELL_WIDTH))) ? vga_palette[cell.colour] : 0;
}

// The window must show the screen scaled by factor, every picture pixel a square of
// factor x factor window pixels, centred, with black around it.
Comparison compare(const Capture& shot, const ScreenState& screen, int factor) {
  Comparison result;
  const int picture_height = screen.mode == GRAPHICS_MODE ? SCREEN_HEIGHT : TEXT_ROWS * CELL_HEIGHT;
  const int left = (shot.width - SCREEN_WIDTH * factor) / 2;
  const int top = (shot.height - picture_height * factor) / 2;
  auto note = [&](int wx, int wy, std::uint32_t want, std::uint32_t got) {
    if (result.mismatches++ == 0) {
      char text[120];
      std::snprintf(text, sizeof text, "window pixel %d, %d is %06X, expected %06X", wx, wy, got, want);
      result.first = text;
    }
  };
  if (shot.rgb.empty()) {
    result.mismatches = 1;
    result.first = "no capture";
    return result;
  }
  for (int wy = 0; wy < shot.height; ++wy) {
    for (int wx = 0; wx < shot.width; ++wx) {
      const int px = wx - left, py = wy - top;
      const std::uint32_t got = shot.at(wx, wy);
      if (px < 0 || py < 0 || px >= SCREEN_WIDTH * factor || py >= picture_height * factor) {
        if (got != 0) note(wx, wy, 0, got);
        continue;
      }
      bool may_be_cursor;
      const std::uint32_t want = expected_colour(screen, px / factor, py / factor, may_be_cursor);
      if (got != want && !(may_be_cursor && got == vga_palette[CONSOLE_COLOUR])) note(wx, wy, want, got);
    }
  }
  return result;
}

// The capture brought back to the screen's own pixels, for looking at as a picture.
void save_capture(const Capture& shot, const ScreenState& screen, int factor, const std::string& name) {
  ScreenState picture;
  picture.mode = GRAPHICS_MODE;
  const int picture_height = screen.mode == GRAPHICS_MODE ? SCREEN_HEIGHT : TEXT_ROWS * CELL_HEIGHT;
  const int left = (shot.width - SCREEN_WIDTH * factor) / 2;
  const int top = (shot.height - picture_height * factor) / 2;
  for (int y = 0; y < picture_height; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const int wx = left + x * factor, wy = top + y * factor;
      if (wx < 0 || wy < 0 || wx >= shot.width || wy >= shot.height) continue;
      const auto found = std::find(vga_palette.begin(), vga_palette.end(), shot.at(wx, wy));
      picture.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] =
          static_cast<std::uint8_t>(found == vga_palette.end() ? 13 : found - vga_palette.begin());
    }
  fs::create_directories(KELVANTO_SHOTS);
  write_screen_png(picture, std::string(KELVANTO_SHOTS) + "/" + name + ".png");
}

// Captures the window until it shows screen; the last comparison when it never does.
Comparison await_screen(Display* x, Window window, const ScreenState& screen, int factor, Program& program,
                        Capture& shot) {
  Comparison last;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    program.drain();
    shot = capture(x, window);
    last = compare(shot, screen, factor);
    if (last.mismatches == 0) return last;
    std::this_thread::sleep_for(50ms);
  }
  return last;
}

Window find_window(const std::string& display) {
  const std::string id = command_output(
      "DISPLAY=" + display + " timeout 10 xdotool search --sync --onlyvisible --name '^Kelvanto$'");
  return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
}

void type_line(const std::string& display, Window window, const std::string& keys) {
  const std::string command = "export DISPLAY=" + display + "; xdotool windowfocus --sync " +
                              std::to_string(window) + " && xdotool " + keys;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Sends the close request a window manager sends when the user closes the window.
void request_close(Display* x, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool")) {
      // Under CI the window must be tested: a missing tool is a failure there.
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true")
        FAIL() << "Xvfb or xdotool is not installed (install xvfb xdotool)";
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    folder = fs::temp_directory_path() / ("kelvanto-window-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    document = file_text(fs::path(KELVANTO_EXAMPLES) / "survey.txt");
    std::ofstream(folder / "survey.txt", std::ios::binary) << document;
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::string document;
};

// xdotool keys for one answer: "survey.txt" is typed with a slip mended by Backspace.
std::string keys_for(const std::string& answer) {
  std::string keys;
  if (answer.size() > 1) {
    keys +=
        "type --delay 15 '" + answer.substr(0, answer.size() - 1) + "z' && xdotool key BackSpace && xdotool ";
    keys += "type '" + answer.substr(answer.size() - 1) + "' && xdotool ";
  } else if (!answer.empty()) {
    keys += "type '" + answer + "' && xdotool ";
  }
  return keys + "key Return";
}

// The census message of a run, as drawn.
std::string census_message(const InProcessRun& run) {
  for (const DrawnMessage& message : run.t.events.messages)
    if (message.x == 50 && message.y == 350 && message.colour == 15) return message.text;
  return {};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(WindowRun, ShowsEveryScreenOfTheRunAsTheInProcessPlatformHasIt) {
  // A last case short of values, so that the run has a line for standard error.
  document += "13 1 40\n";
  std::ofstream(folder / "survey.txt", std::ios::binary) << document;
  const std::vector<std::string> answers = {"survey.txt", "survey.dat"};
  InProcessRun reference(answers, document);
  ASSERT_EQ(reference.outcome.exit_status, EXIT_COMPLETED) << reference.outcome.error;
  ASSERT_EQ(reference.outcome.notes.size(), 1u);
  const std::string census = census_message(reference);
  ASSERT_NE(census.find("there were      13 cases"), std::string::npos) << census;
  const auto& screens = reference.shown_at_read;
  ASSERT_GE(screens.size(), 3u);

  VirtualDisplay display(1600, 1200);
  ASSERT_NE(display.x, nullptr) << "Xvfb did not start";
  Program program(folder, display.name);
  const Window window = find_window(display.name);
  ASSERT_NE(window, 0u) << "no window titled Kelvanto; the program wrote: " << program.output;

  bool resized = false;
  for (std::size_t read = 0; read < screens.size(); ++read) {
    const ScreenState& screen = screens[read];
    Capture shot;
    Comparison seen = await_screen(display.x, window, screen, 2, program, shot);
    ASSERT_EQ(shot.width, 1280) << "the doubled screen on a large desktop";
    ASSERT_EQ(shot.height, 960);
    ASSERT_EQ(seen.mismatches, 0) << "at read " << read << ": " << seen.first;
    save_capture(shot, screen, 2, "read-" + std::to_string(read));
    if (screen.mode == GRAPHICS_MODE && !resized) {
      // A larger window keeps the factor and centres the picture on black.
      XMoveResizeWindow(display.x, window, 0, 0, 1500, 1101);
      XSync(display.x, False);
      seen = await_screen(display.x, window, screen, 2, program, shot);
      EXPECT_EQ(shot.width, 1500);
      EXPECT_EQ(seen.mismatches, 0) << "after the resize: " << seen.first;
      XResizeWindow(display.x, window, 1280, 960);
      XSync(display.x, False);
      resized = true;
    }
    type_line(display.name, window, keys_for(read < answers.size() ? answers[read] : std::string()));
  }
  EXPECT_TRUE(resized) << "the run never showed the graphics screen";
  ASSERT_EQ(program.wait_for_exit(10s), EXIT_COMPLETED) << program.output;
  EXPECT_EQ(file_text(folder / "survey.dat"), reference.t.files.files["survey.dat"]);
  // The lines for standard error came as soon as the output was in place, while the
  // window was open; once it is gone, the terminal keeps what the run did, in this order.
  const std::string note = "kelvanto: " + reference.outcome.notes[0] + "\r\n";
  const std::string closing = " Converted survey.txt into survey.dat.\r\n" +
                              census.substr(0, census.find_last_not_of(' ') + 1) + "\r\n";
  const std::size_t note_at = program.output.find(note);
  EXPECT_NE(note_at, std::string::npos) << program.output;
  EXPECT_NE(program.output.find(closing, note_at), std::string::npos)
      << "the closing lines after it: " << program.output;
  EXPECT_EQ(occurrences(program.output, note), 1u) << program.output;
  EXPECT_EQ(occurrences(program.output, "Converted"), 1u) << program.output;
}

// Every end of the window the run did not ask for: closed by the window manager,
// destroyed by another program, the display gone. Each is the fatal "window closed",
// one line, and leaves the output as it stood.
TEST_F(WindowRun, AnEndOfTheWindowFromOutsideIsTheFatalWindowClosed) {
  // An existing output, confirmed for replacing: the end must leave its old bytes.
  const std::string old_output = "old bytes\r\nof survey.dat\n";
  const std::vector<std::string> answers = {"survey.txt", "survey.dat", "y"};
  // Ended at the first read on the graphics screen.
  int close_at = -1;
  {
    InProcessRun probe(answers, document, -1, &old_output);
    for (std::size_t read = 0; read < probe.shown_at_read.size() && close_at < 0; ++read)
      if (probe.shown_at_read[read].mode == GRAPHICS_MODE) close_at = static_cast<int>(read);
  }
  ASSERT_GE(close_at, 0);
  InProcessRun reference(answers, document, close_at, &old_output);
  ASSERT_EQ(reference.outcome.exit_status, EXIT_FATAL);
  EXPECT_EQ(reference.t.files.files["survey.dat"], old_output);

  enum class End { close_request, destroyed, display_gone };
  for (const End end : {End::close_request, End::destroyed, End::display_gone}) {
    SCOPED_TRACE(end == End::close_request ? "close request"
                 : end == End::destroyed   ? "destroyed"
                                           : "display gone");
    std::ofstream(folder / "survey.dat", std::ios::binary | std::ios::trunc) << old_output;
    VirtualDisplay display(1024, 768);  // too small for the doubled screen
    ASSERT_NE(display.x, nullptr) << "Xvfb did not start";
    Program program(folder, display.name);
    const Window window = find_window(display.name);
    ASSERT_NE(window, 0u) << "no window titled Kelvanto; the program wrote: " << program.output;
    for (int read = 0; read <= close_at; ++read) {
      Capture shot;
      const Comparison seen = await_screen(
          display.x, window, reference.shown_at_read[static_cast<std::size_t>(read)], 1, program, shot);
      ASSERT_EQ(shot.width, 640);
      ASSERT_EQ(seen.mismatches, 0) << "at read " << read << ": " << seen.first;
      if (read < close_at) type_line(display.name, window, keys_for(answers[static_cast<std::size_t>(read)]));
    }
    if (end == End::close_request) {
      request_close(display.x, window);
    } else if (end == End::destroyed) {
      ASSERT_EQ(
          std::system(("DISPLAY=" + display.name + " xdotool windowclose " + std::to_string(window)).c_str()),
          0);
    } else {
      // The test's own connection goes with the server and is not closed.
      display.x = nullptr;
      kill(display.pid, SIGKILL);
      waitpid(display.pid, nullptr, 0);
      display.pid = -1;
    }
    ASSERT_EQ(program.wait_for_exit(10s), EXIT_FATAL) << program.output;
    EXPECT_NE(program.output.find("kelvanto: window closed\r\n"), std::string::npos) << program.output;
    EXPECT_EQ(occurrences(program.output, "kelvanto:"), 1u) << program.output;
    EXPECT_EQ(program.output.find("X Error"), std::string::npos) << program.output;
    EXPECT_EQ(file_text(folder / "survey.dat"), old_output);
    // No temporary file is left beside it.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"survey.dat", "survey.txt"}));
  }
}

// The terminal that started a run in the window: one line there says where the run is,
// text typed there while the window is open does not reach the shell afterwards, and
// Ctrl+C in the window ends the run as Ctrl+C in the terminal does (the temporary file
// removed, the existing output kept, status 130).
TEST_F(WindowRun, TheTerminalNamesTheWindowAndCtrlCInTheWindowInterruptsTheRun) {
  const std::string old_output = "old bytes\r\nof survey.dat\n";
  const std::vector<std::string> answers = {"survey.txt", "survey.dat", "y"};
  InProcessRun reference(answers, document, -1, &old_output);
  ASSERT_EQ(reference.outcome.exit_status, EXIT_COMPLETED) << reference.outcome.error;
  const auto& screens = reference.shown_at_read;
  std::size_t graphics_read = 0;
  while (graphics_read < screens.size() && screens[graphics_read].mode != GRAPHICS_MODE) ++graphics_read;
  ASSERT_LT(graphics_read, screens.size());
  const auto temporary_files = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(".survey.dat")) found.push_back(entry.path().string());
    return found;
  };

  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "Ctrl+C at the first pause of the graphics screen" : "to the end");
    std::ofstream(folder / "survey.dat", std::ios::binary | std::ios::trunc) << old_output;
    VirtualDisplay display(1024, 768);
    ASSERT_NE(display.x, nullptr) << "Xvfb did not start";
    // After the program the shell reads a line from the terminal: what was typed there
    // during the run, unless the program dropped it.
    Program program(folder, display.name, {}, nullptr, "IFS= read -r -t 1 left; echo \"left over: [$left]\"");
    const Window window = find_window(display.name);
    ASSERT_NE(window, 0u) << "no window titled Kelvanto; the program wrote: " << program.output;
    const std::string typed = "echo typed in the terminal\n";
    ASSERT_EQ(write(program.terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    for (std::size_t read = 0; read < screens.size(); ++read) {
      Capture shot;
      const Comparison seen = await_screen(display.x, window, screens[read], 1, program, shot);
      ASSERT_EQ(seen.mismatches, 0) << "at read " << read << ": " << seen.first;
      if (interrupted && read == graphics_read) {
        ASSERT_EQ(temporary_files().size(), 1u) << "the output's temporary file is there before Ctrl+C";
        type_line(display.name, window, "key ctrl+c");
        break;
      }
      type_line(display.name, window, keys_for(read < answers.size() ? answers[read] : std::string()));
    }
    ASSERT_EQ(program.wait_for_exit(10s), interrupted ? 128 + SIGINT : EXIT_COMPLETED) << program.output;
    EXPECT_EQ(
        occurrences(program.output, " The run is in the Kelvanto window; text typed here is ignored.\r\n"),
        1u)
        << program.output;
    EXPECT_NE(program.output.find("left over: []"), std::string::npos) << program.output;
    EXPECT_EQ(occurrences(program.output, "kelvanto: interrupted by Ctrl+C in the window\r\n"),
              interrupted ? 1u : 0u)
        << program.output;
    EXPECT_EQ(file_text(folder / "survey.dat"),
              interrupted ? old_output : reference.t.files.files["survey.dat"]);
    EXPECT_TRUE(temporary_files().empty());
  }
}

TEST_F(WindowRun, WithoutADisplayTheTerminalTakesOverSilently) {
  Program program(folder, "");
  // The two names, then Enter for every header line and for the closing wait.
  const std::string typed = "survey.txt\nsurvey.dat\n" + std::string(40, '\n');
  ASSERT_EQ(write(program.terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ASSERT_EQ(program.wait_for_exit(10s), EXIT_COMPLETED) << program.output;
  EXPECT_NE(program.output.find("Enter name of data file:"), std::string::npos) << program.output;
  EXPECT_NE(program.output.find("Processing is complete. Press enter to end."), std::string::npos)
      << program.output;
  EXPECT_EQ(program.output.find("kelvanto:"), std::string::npos) << program.output;
  EXPECT_EQ(program.output.find("SDL"), std::string::npos) << program.output;
  EXPECT_EQ(program.output.find("error"), std::string::npos) << program.output;
}

// On a terminal the transcript is coloured, unless NO_COLOR is set to anything but the
// empty text or --no-color is given.
TEST_F(WindowRun, TheTerminalTranscriptIsColouredUnlessNoColor) {
  const struct {
    std::vector<std::string> arguments;
    const char* no_color;
    bool coloured;
  } cases[] = {
      {{}, nullptr, true},
      {{}, "", true},
      {{}, "1", false},
      {{"--no-color"}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.no_color ? "NO_COLOR=" + std::string(c.no_color) : "NO_COLOR unset") + " " +
                 (c.arguments.empty() ? "" : c.arguments[0]));
    fs::remove(folder / "survey.dat");
    Program program(folder, "", c.arguments, c.no_color);
    const std::string typed = "survey.txt\nsurvey.dat\n" + std::string(40, '\n');
    ASSERT_EQ(write(program.terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ASSERT_EQ(program.wait_for_exit(10s), EXIT_COMPLETED) << program.output;
    ASSERT_NE(program.output.find("Processing is complete. Press enter to end."), std::string::npos);
    if (c.coloured) {
      EXPECT_NE(program.output.find("\x1b[31m Press enter to continue . . .\x1b[0m"), std::string::npos)
          << program.output;
    } else {
      EXPECT_EQ(program.output.find('\x1b'), std::string::npos) << program.output;
    }
  }
}

// A session of the test's own that a window frontend on a virtual display listens to.
struct WindowSession {
  VirtualDisplay display{1024, 768};
  std::unique_ptr<ScreenState> screen = std::make_unique<ScreenState>();
  std::unique_ptr<WindowFrontend> window;
  std::unique_ptr<EmulatedVideo> video;
  std::unique_ptr<EmulatedConsole> console;
  MemoryFiles files;
  std::unique_ptr<Session> session;

  WindowSession() {
    if (!display.x) return;
    setenv("DISPLAY", display.name.c_str(), 1);
    window = WindowFrontend::open(*screen);
    unsetenv("DISPLAY");
    if (!window) return;
    video = std::make_unique<EmulatedVideo>(*screen, *window);
    console = std::make_unique<EmulatedConsole>(*screen, *window, *window);
    session = std::make_unique<Session>(*video, *console, files, *window);
  }
};

// In-process: the window frontend listens to a session of its own.
TEST_F(WindowRun, ConsoleOutputAfterLeavingTheWindowAlsoReachesStandardOutput) {
  WindowSession run;
  ASSERT_NE(run.display.x, nullptr) << "Xvfb did not start";
  ASSERT_NE(run.window, nullptr);
  Ui& ui = run.session->ui;

  testing::internal::CaptureStdout();
  set_video_mode(ui, TEXT_MODE);
  write_line(ui, " Shown in the window alone");
  set_video_mode(ui, GRAPHICS_MODE);
  draw_message(ui, 100, 415, 13, " Press enter. Screen will clear.`");
  write_open(ui, " hint on the graphics screen");
  set_video_mode(ui, TEXT_MODE);
  write_line(ui, " Stop - Program terminated.");
  run.window->finish(EXIT_STOPPED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stop - Program terminated.\n");
}

// In-process: closing the window during a long pass ends it at the spinner's next
// service, so the run ends as a fatal error there too.
TEST_F(WindowRun, ClosingTheWindowDuringALongPassEndsItAsAFatalError) {
  WindowSession run;
  ASSERT_NE(run.display.x, nullptr) << "Xvfb did not start";
  ASSERT_NE(run.window, nullptr);
  VirtualDisplay& display = run.display;
  Ui& ui = run.session->ui;
  set_video_mode(ui, GRAPHICS_MODE);
  const Window id = find_window(display.name);
  ASSERT_NE(id, 0u);

  long steps = 0;
  std::string error;
  const auto until = std::chrono::steady_clock::now() + 10s;
  try {
    for (; std::chrono::steady_clock::now() < until; ++steps) {
      if (steps == 100000) request_close(display.x, id);
      spin_progress(ui);
    }
  } catch (const FatalError& fatal) {
    error = fatal.what();
  }
  EXPECT_EQ(error, "window closed");
  EXPECT_GT(steps, 100000);
  // The console reads no further line from a closed window.
  EXPECT_THROW(run.console->read_line(), FatalError);
}

}  // namespace
}  // namespace kelvanto
