#include "frontend/terminal/terminal_frontend.h"

#include <gtest/gtest.h>

#include <cstdio>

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
  TerminalInput input(in, out.file);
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

}  // namespace
}  // namespace kelvanto
