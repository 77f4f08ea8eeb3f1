#include "ui/spinner.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

TEST(Spinner, TurnsOnEveryFourthCallThroughTheFourShapes) {
  TestPlatform t;
  init_graphics(t.ui);
  std::string shown;
  for (int call = 1; call <= 20; ++call) {
    std::size_t before = t.events.shapes.size();
    spin_progress(t.ui);
    shown += t.events.shapes.size() > before ? t.events.shapes.back() : '.';
  }
  EXPECT_EQ(shown, "...-...\\...|.../...-");
  EXPECT_EQ(t.events.steps, 20);
}

TEST(Spinner, CountIsSharedBetweenLoopsAndTheShapeShiftsAColumn) {
  TestPlatform t({""});
  init_graphics(t.ui);
  ASSERT_TRUE(t.console.read_line());  // no console line open
  for (int loop = 0; loop < 2; ++loop)
    for (int call = 0; call < 2; ++call) spin_progress(t.ui);
  ASSERT_EQ(t.events.shapes, std::vector<char>{'-'});
  // After a read the blank is the carriage-control character: the shape is at 50.
  EXPECT_GT(t.lit_pixels(400, 320, 407, 335), 0);
  for (int call = 0; call < 4; ++call) spin_progress(t.ui);
  // The spinner left its line open: the blank shows at 50, the backslash at 51.
  EXPECT_EQ(t.lit_pixels(400, 320, 407, 335), 0);
  EXPECT_GT(t.lit_pixels(408, 320, 415, 335), 0);
}

// Lines dealt with in blocks leave the screen, the steps and the next turn as one call
// per line would: the same cells, pixels and cursor, whatever the blocks and wherever
// the count stood before them.
TEST(Spinner, BlocksOfLinesLeaveTheScreenAsOneCallPerLine) {
  const std::vector<std::vector<long>> runs = {
      {1}, {3}, {4}, {5}, {2, 2}, {7, 1}, {8}, {13}, {16, 3}, {1, 1, 1, 1, 1}, {100000, 17}, {6, 0, 9}};
  for (int before = 0; before < 6; ++before) {
    for (const std::vector<long>& blocks : runs) {
      TestPlatform one({""}), many({""});
      for (TestPlatform* t : {&one, &many}) {
        init_graphics(t->ui);
        ASSERT_TRUE(t->console.read_line());  // no console line open
        for (int call = 0; call < before; ++call) spin_progress(t->ui);
      }
      long total = 0;
      for (long count : blocks) {
        spin_progress_lines(many.ui, count);
        total += count;
      }
      for (long call = 0; call < total; ++call) spin_progress(one.ui);
      SCOPED_TRACE(std::to_string(before) + " calls before, " + std::to_string(total) + " lines");
      EXPECT_EQ(many.events.steps, one.events.steps);
      EXPECT_TRUE(many.screen.pixels == one.screen.pixels);
      EXPECT_EQ(many.screen.cursor_column, one.screen.cursor_column);
      EXPECT_EQ(many.screen.console_line_open, one.screen.console_line_open);
      ASSERT_EQ(many.events.shapes.empty(), one.events.shapes.empty());
      if (!one.events.shapes.empty()) {
        EXPECT_EQ(many.events.shapes.back(), one.events.shapes.back());
      }
      // The next turn is the same too.
      for (int call = 0; call < 4; ++call) {
        spin_progress(one.ui);
        spin_progress(many.ui);
      }
      EXPECT_EQ(many.events.shapes.back(), one.events.shapes.back());
      EXPECT_TRUE(many.screen.pixels == one.screen.pixels);
    }
  }
}

}  // namespace
}  // namespace kelvanto
