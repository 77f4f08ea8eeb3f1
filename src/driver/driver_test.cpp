#include "driver/driver.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "ui/pause_and_stop.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

TEST(Driver, BannerLayoutOnTheTextScreen) {
  TestPlatform t;  // the input ends at the first question
  RunOutcome outcome = t.run();
  // The fatal error clears the screen; the transcript keeps its lines (as shown, the
  // carriage-control character taken).
  std::vector<std::string> rows;
  std::string& s = t.events.transcript;
  for (std::size_t start = 0, end; start <= s.size(); start = end + 1) {
    end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    rows.push_back(s.substr(start, end - start));
  }
  ASSERT_GE(rows.size(), 17u);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(rows[4], std::string(23, ' ') + "Program Kelvanto");
  EXPECT_EQ(rows[5], std::string(20, ' ') + "Network Utility Program ");
  EXPECT_EQ(rows[6], std::string(20, ' ') + "Version 4.0   July, 1999");
  EXPECT_EQ(rows[7].substr(0, 21), std::string(20, ' ') + "W");
  EXPECT_EQ(rows[8].substr(0, 20), std::string(19, ' ') + "K");
  EXPECT_EQ(rows[9].substr(0, 21), std::string(20, ' ') + "A");
  for (int row = 10; row < 16; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(rows[16], "Enter name of data file:   ");
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(outcome.error, "input ended");
  EXPECT_EQ(t.screen.mode, TEXT_MODE);
}

TEST(Driver, FatalFileErrorEndsWithStatus2) {
  TestPlatform t({"survey.txt", "out.dat"});
  t.files.files["survey.txt"] = "variables\nx\nbegin data\n1\n";
  t.files.devices.insert("out.dat");  // exists, so the overwrite question comes
  t.answer({"y"});
  RunOutcome outcome = t.run();
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_NE(outcome.error.find("out.dat"), std::string::npos);
  EXPECT_EQ(t.screen.mode, TEXT_MODE);
}

TEST(PauseAndStop, ReturnsToTextModeWithTheStopMessageAndStatus1) {
  TestPlatform t({"typed text is ignored"});
  t.video.set_video_mode(GRAPHICS_MODE);
  EXPECT_THROW(pause_and_stop(t.session), RunStopped);
  EXPECT_TRUE(t.drew(100, 415, 13, " Press enter. Screen will clear."));
  EXPECT_EQ(t.screen.mode, TEXT_MODE);
  EXPECT_EQ(t.text_row(0), "Stop - Program terminated.");
  EXPECT_EQ(t.text_row(1), "");
  EXPECT_TRUE(t.input.lines.empty());
}

}  // namespace
}  // namespace kelvanto
