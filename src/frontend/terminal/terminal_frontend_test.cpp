#include "frontend/terminal/terminal_frontend.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/run_errors.h"
#include "frontend/terminal/visible_text.h"

namespace kelvanto {
namespace {

// Collects what the view writes.
struct Captured {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  ~Captured() {
    std::fclose(file);
    std::free(data);
  }
  std::string text() {
    std::fflush(file);
    return std::string(data, size);
  }
};

TEST(VisibleText, ControlCharactersNeverPassRaw) {
  EXPECT_EQ(visible_text("plain text"), "plain text");
  EXPECT_EQ(visible_text("a\x1b[2Jb"), "a^[[2Jb");
  EXPECT_EQ(visible_text(std::string("\0\t\x7f", 3)), "^@^I^?");
  EXPECT_EQ(visible_text("\x9b\xe9"), "M-^[M-i");
}

TEST(TerminalView, GraphicsMessagesBecomeTranscriptLines) {
  Captured out;
  TerminalView view(out.file, false, false);
  view.console_shown("Enter name:   ");
  view.console_line_read("doc.txt");
  view.video_mode_set(18);
  view.message_drawn(100, 440, 12, " Press enter . . . ");
  view.message_drawn(100, 440, 0, " Press enter . . . ");  // erasure: nothing
  view.message_drawn(50, 90, 14, "evil\x1b]0;title\x07 line   ");
  view.console_shown("                    ");  // wiping blanks: nothing
  view.console_shown("from 1 to 12");
  view.progress_writes_begin();
  view.console_shown("-");
  view.progress_writes_end('-');  // nothing into a pipe
  view.console_line_read("");     // an Enter in graphics mode: nothing
  view.console_line_read("3");
  view.video_mode_set(3);
  view.console_shown("Stop - Program terminated.");
  view.console_line_break();
  EXPECT_EQ(out.text(),
            "Enter name:   doc.txt\n"
            " Press enter . . .\n"
            "evil^[]0;title^G line\n"
            "from 1 to 12\n"
            "3\n"
            "Stop - Program terminated.\n");
}

TEST(TerminalView, ColoursOnATerminal) {
  Captured out;
  TerminalView view(out.file, true, true);
  view.video_mode_set(18);
  view.message_drawn(0, 0, 10, " Please wait");
  view.progress_writes_end('|');
  EXPECT_EQ(out.text(), "\x1b[92m Please wait\x1b[0m\n|\b");
}

TEST(TerminalInput, ReadsLinesWithLfOrCrLf) {
  std::string contents = "first\r\n" + std::string(MAX_ANSWER_LENGTH + 100, 'x') + "\nsecond\nlast";
  std::FILE* in = fmemopen(contents.data(), contents.size(), "r");
  Captured out;
  TerminalView view(out.file, false, false);
  TerminalInput input(in, view);
  struct NoEcho : ConsoleEcho {
    void echo_char(char) override {}
    void echo_backspace() override {}
  } echo;
  EXPECT_EQ(input.read_line(echo)->text, "first");
  EXPECT_EQ(input.read_line(echo)->text, std::string(MAX_ANSWER_LENGTH, 'x'));  // the rest skipped
  EXPECT_EQ(input.read_line(echo)->text, "second");
  EXPECT_EQ(input.read_line(echo)->text, "last");
  EXPECT_FALSE(input.read_line(echo));
  std::fclose(in);
}

// A transcript that cannot be written ends the run before the next answer is read, with
// one error; nothing more is written to it after that.
TEST(TerminalView, ATranscriptThatCannotBeWrittenIsFatalOnce) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::string contents = "doc.txt\n";
  std::FILE* in = fmemopen(contents.data(), contents.size(), "r");
  TerminalView view(full, false, false);
  TerminalInput input(in, view);
  struct NoEcho : ConsoleEcho {
    void echo_char(char) override {}
    void echo_backspace() override {}
  } echo;
  view.console_shown("Enter name of data file:   ");
  EXPECT_TRUE(view.failure().empty());  // still in the stream's buffer
  try {
    (void)input.read_line(echo);
    ADD_FAILURE() << "the read went on";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot write the transcript to standard output: No space left on device");
  }
  EXPECT_EQ(view.failure(), "cannot write the transcript to standard output: No space left on device");
  EXPECT_EQ(std::ftell(in), 0);  // the answer was not taken
  view.video_mode_set(3);
  view.console_shown("Stop - Program terminated.");
  EXPECT_NO_THROW(view.flush());  // reported once
  std::fclose(in);
  std::fclose(full);
}

}  // namespace
}  // namespace kelvanto
