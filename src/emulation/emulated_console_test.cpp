/*
 * Drives the emulated console and video device over the screen state they share, and reads back
 * text rows, cursor, line flags and lit pixels. The tests depend on call order, since a write's
 * first character is shown or dropped according to what the previous write, read or mode set left
 * behind.
 */
#include "emulation/emulated_console.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"

namespace kelvanto {
namespace {

TEST(EmulatedConsole, CarriageControlAndPendingBreak) {
  TestPlatform t;
  t.console.write(" first", true);
  EXPECT_EQ(t.text_row(0), "first");
  EXPECT_EQ(t.screen.cursor_row, 0);  // the break waits for the next output
  t.console.write(" ", true);         // an empty line
  t.console.write(" third", false);   // a prompt keeps its line open
  t.console.write("!", true);         // shown: the line was open
  EXPECT_EQ(t.text_row(1), "");
  EXPECT_EQ(t.text_row(2), "third!");
}

TEST(EmulatedConsole, ReadEchoesAtCursorAndEndsTheLine) {
  TestPlatform t({"answer"});
  t.console.write(" Name: ", false);
  ASSERT_EQ(t.console.read_line(), "answer");
  EXPECT_EQ(t.text_row(0), "Name: answer");
  EXPECT_EQ(t.screen.cursor_row, 1);
  EXPECT_EQ(t.screen.cursor_column, 0);
  EXPECT_FALSE(t.screen.console_line_open);
  EXPECT_FALSE(t.screen.console_break_pending);
  EXPECT_EQ(t.console.read_line(), std::nullopt);  // the script has ended
}

TEST(EmulatedConsole, SpinnerLikeWritesAfterARead) {
  TestPlatform t({""});
  t.video.set_video_mode(GRAPHICS_MODE);
  // The read leaves the line closed, so the next write loses its first character.
  ASSERT_TRUE(t.console.read_line());
  // First time: the blank is the carriage-control character, "-" shows at column 50.
  t.video.set_cursor(50, 20);
  t.console.write(" ", false);
  t.console.write("-", false);
  EXPECT_GT(t.lit_pixels(400, 320, 407, 335), 0);
  // Only the "-" moved the cursor; a blank that was shown would have made it 52.
  EXPECT_EQ(t.screen.cursor_column, 51);
  // Second time the line is open: the blank shows at 50 (wiping the "-"), "-" at 51.
  t.video.set_cursor(50, 20);
  t.console.write(" ", false);
  t.console.write("-", false);
  EXPECT_EQ(t.lit_pixels(400, 320, 407, 335), 0);
  EXPECT_GT(t.lit_pixels(408, 320, 415, 335), 0);
}

TEST(EmulatedConsole, ScrollsAtTheBottomOfTheTextScreen) {
  TestPlatform t;
  for (int i = 0; i < 30; ++i) t.console.write(" line " + std::to_string(i), true);
  t.console.write(" last", true);
  EXPECT_EQ(t.text_row(24), "last");
  EXPECT_EQ(t.text_row(23), "line 29");
}

TEST(EmulatedVideo, ModeSetClearsAndPixelsOffScreenAreIgnored) {
  TestPlatform t;
  t.console.write(" text", false);
  t.video.set_video_mode(GRAPHICS_MODE);
  // The write left the line open; the mode set closed it.
  EXPECT_FALSE(t.screen.console_line_open);
  // The last pixel inside the screen; each of the next three lies just beyond one edge, so exactly
  // one is lit.
  t.video.put_pixel(639, 479, 15);
  t.video.put_pixel(640, 10, 15);
  t.video.put_pixel(-1, 10, 15);
  t.video.put_pixel(10, 480, 15);
  EXPECT_EQ(t.lit_pixels(0, 0, 639, 479), 1);
  EXPECT_EQ(t.screen.pixel(639, 479), 15);
  t.video.set_video_mode(TEXT_MODE);
  EXPECT_EQ(t.text_row(0), "");
  EXPECT_EQ(t.screen.cursor_row, 0);
  EXPECT_EQ(t.screen.cursor_column, 0);
}

TEST(EmulatedVideo, CursorAtColumn50Row20IsPixel400By320) {
  TestPlatform t;
  t.video.set_video_mode(GRAPHICS_MODE);
  t.video.set_cursor(50, 20);
  t.console.write(" #", false);
  // The strips left and right of column 50, then the parts above and below the cell, cover the
  // rest of the screen: the cell is 50 * 8 = 400 and 20 * 16 = 320, 8 wide and 16 high.
  EXPECT_EQ(t.lit_pixels(0, 0, 399, 479) + t.lit_pixels(408, 0, 639, 479), 0);
  EXPECT_EQ(t.lit_pixels(400, 0, 407, 319) + t.lit_pixels(400, 336, 407, 479), 0);
  EXPECT_GT(t.lit_pixels(400, 320, 407, 335), 0);
}

}  // namespace
}  // namespace kelvanto
