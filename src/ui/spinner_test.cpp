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

}  // namespace
}  // namespace kelvanto
