#include "output/census.h"

#include <gtest/gtest.h>

#include "testing/conversion_fixture.h"

namespace kelvanto {
namespace {

TEST(Census, CountsEveryLineAndReportsOnce) {
  std::string data;
  for (int i = 0; i < 24; ++i) data += "1 2 3\n";
  data += "\n";  // a blank last line is one more case
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("v" + std::to_string(i));
  Conversion c(names, data);
  c.t.tables.max_width[12] = 9;  // left from before: cleared by the census
  take_census(c.t.passes(), c.t.tables);
  EXPECT_EQ(c.t.tables.case_count, 25);
  EXPECT_EQ(c.t.events.steps, 25);
  ASSERT_EQ(c.t.events.messages.size(), 1u);
  EXPECT_TRUE(c.t.drew(50, 350, 15, " there were      25 cases and  12 variables."));
  EXPECT_EQ(c.t.tables.max_width[3], 1);
  EXPECT_EQ(c.t.tables.max_width[4], 0);  // no line reaches the fourth value
  EXPECT_EQ(c.t.tables.max_width[12], 0);
}

TEST(Census, EmptyDataSection) {
  Conversion c({"a", "b"}, "");
  take_census(c.t.passes(), c.t.tables);
  EXPECT_EQ(c.t.tables.case_count, 0);
  EXPECT_TRUE(c.t.drew(50, 350, 15, " there were       0 cases and   2 variables."));
}

}  // namespace
}  // namespace kelvanto
