#include "frontend/terminal/terminal_frontend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

// Only the normal colours and bold: no bright colour, no white, grey or yellow, which
// vanish on a light or a dark background.
TEST(TerminalView, ColoursReadOnEveryBackground) {
  const struct {
    int palette;
    std::string line;
  } cases[] = {
      {10, "\x1b[32m Please wait\x1b[0m\n"},
      {12, "\x1b[31m Please wait\x1b[0m\n"},
      {13, "\x1b[35m Please wait\x1b[0m\n"},
      {11, "\x1b[36m Please wait\x1b[0m\n"},
      {15, "\x1b[1m Please wait\x1b[0m\n"},
      {14, " Please wait\n"},
      {7, " Please wait\n"},
      {8, " Please wait\n"},
  };
  for (const auto& c : cases) {
    Captured out;
    TerminalView view(out.file, true, true);
    view.video_mode_set(18);
    view.message_drawn(0, 0, c.palette, " Please wait");
    EXPECT_EQ(out.text(), c.line) << "palette colour " << c.palette;
  }
  // The spinner still turns in place when colours are not wanted; no escape is written.
  Captured out;
  TerminalView view(out.file, true, true, false);
  view.video_mode_set(18);
  view.message_drawn(0, 0, 12, " Please wait");
  view.panel_drawing_begin();
  view.panel_entry_shown(1, "id             ", 1);
  view.progress_writes_end('|');
  EXPECT_EQ(out.text(), " Please wait\n   1  id\n|\b");
}

// NO_COLOR counts when it is set to anything but the empty text; --no-color always.
TEST(TerminalView, ColoursWantedUnlessNoColorOrTheOption) {
  const char* saved = std::getenv("NO_COLOR");
  const std::string saved_value = saved ? saved : "";
  unsetenv("NO_COLOR");
  EXPECT_TRUE(colours_wanted(false));
  EXPECT_FALSE(colours_wanted(true));
  setenv("NO_COLOR", "", 1);
  EXPECT_TRUE(colours_wanted(false));
  setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(colours_wanted(false));
  if (saved) {
    setenv("NO_COLOR", saved_value.c_str(), 1);
  } else {
    unsetenv("NO_COLOR");
  }
}

// The panel's drawings give one line per entry; once it has wrapped, the entries it
// lists are printed as a block after the names of a line, and only when they changed.
TEST(TerminalView, NamePanelLinesAndTheWrappedBlock) {
  Captured out;
  TerminalView view(out.file, false, false);
  view.video_mode_set(18);
  auto list = [&](int number, int oldest) {
    const std::string name = "v" + std::to_string(number);
    view.panel_drawing_begin();
    view.message_drawn(550, 30, 0, "old entry erased");
    view.message_drawn(550, 45, 8, "old entry greyed");
    view.message_drawn(550, 30, 15, name);
    view.message_drawn(525, 30, 13, "     " + std::to_string(number));
    view.panel_entry_shown(number, name + std::string(15 - name.size(), ' '), oldest);
  };
  list(1, 1);
  list(12, 1);
  list(123, 1);
  view.message_drawn(100, 440, 12, " Press enter to continue . . .");
  // Wrapped: a panel of three rows, say, listing 123 to 125, then 124 to 126.
  list(124, 1);
  list(125, 123);
  list(126, 124);
  view.message_drawn(100, 440, 12, " Press enter to continue . . .");
  view.console_line_read("");  // Enter: the panel has not changed
  view.message_drawn(100, 440, 12, " Press enter to continue . . .");
  // More names on one line than the panel lists: none is left out.
  list(127, 125);
  list(128, 126);
  list(129, 127);
  list(130, 128);
  list(131, 129);
  view.flush();
  EXPECT_EQ(out.text(),
            "   1  v1\n"
            "  12  v12\n"
            " 123  v123\n"
            " Press enter to continue . . .\n"
            " 124  v124\n"
            " Names listed in the panel:\n"
            " 124  v124\n"
            " 125  v125\n"
            " 126  v126\n"
            " Press enter to continue . . .\n"
            " Press enter to continue . . .\n"
            " 127  v127\n"
            " 128  v128\n"
            " Names listed in the panel:\n"
            " 129  v129\n"
            " 130  v130\n"
            " 131  v131\n");
}

// The answer the screen draws again beside its question is echoed once; an answer the
// question passes over is named as such.
TEST(TerminalView, EveryAnswerOnceAndPassedOverNamed) {
  Captured out;
  TerminalView view(out.file, false, false);
  view.video_mode_set(18);
  view.message_drawn(100, 315, 13, " Should these variables be ignored? (y/n):");
  view.console_line_read("y");
  view.answer_drawing_begin();
  view.message_drawn(370, 315, 15, "y   ");
  view.answer_drawing_end();
  view.message_drawn(40, 320, 12, " Which variable should this be? Enter variable #:");
  view.console_line_read("abc");
  view.answer_passed_over("not a whole number");
  view.console_line_read("2");
  EXPECT_EQ(out.text(),
            " Should these variables be ignored? (y/n):\n"
            "y\n"
            " Which variable should this be? Enter variable #:\n"
            "abc\n"
            " (answer passed over: not a whole number)\n"
            "2\n");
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
