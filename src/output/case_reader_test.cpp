#include "output/case_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/test_platform.h"

namespace kelvanto {
namespace {

// Reads the lines of contents as cases, with the maxima running over all of them.
struct Reader {
  TestPlatform t;
  CaseRecord record;
  PerVariable max_width, max_decimals, max_int_part;
  int variable_count;

  Reader(const std::string& contents, int variables) : variable_count(variables) {
    t.open_document("data.txt", contents);
  }
  bool next() {
    return read_case(*t.session.document, variable_count, record, max_width, max_decimals, max_int_part);
  }
  // The case as text: each value, or "^" for a missing one.
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    for (int i = 1; i <= variable_count; ++i) {
      if (record.case_missing[i]) {
        out.push_back("^");
        continue;
      }
      char text[64];
      std::snprintf(text, sizeof text, "%g", record.case_values[i]);
      out.push_back(text);
    }
    return out;
  }
};

struct LineCase {
  std::string line;
  int variables;
  std::vector<std::string> values;
  std::vector<std::string> tokens;  // the token text of each value ("" for none)
};

TEST(ReadCase, SplitsALineIntoValues) {
  const std::vector<LineCase> cases = {
      {"12,5;7", 3, {"12", "5", "7"}, {"12", "5", "7"}},
      {"12-5", 2, {"12", "-5"}, {"12", "-5"}},
      {"1.2.3", 2, {"1.2", "0.3"}, {"1.2", ".3"}},
      {"5.-3", 2, {"5", "-3"}, {"5.", "-3"}},
      {"x=3 y=4", 2, {"3", "4"}, {"3", "4"}},
      {"+5", 1, {"5"}, {"5"}},
      {"^ 4", 2, {"^", "4"}, {"", "4"}},
      {"^4", 2, {"^", "4"}, {"", "4"}},
      {"12^", 2, {"12", "^"}, {"12", ""}},
      {"^^", 2, {"^", "^"}, {"", ""}},
      {".", 1, {"0"}, {"."}},
      {"1 2", 4, {"1", "2", "0", "0"}, {"1", "2", "", ""}},
      {"1 2 3 4", 2, {"1", "2"}, {"1", "2"}},
      {"", 3, {"0", "0", "0"}, {"", "", ""}},
      {"\t-7.25\"abc'{9}", 2, {"-7.25", "9"}, {"-7.25", "9"}},
      {"-  -. 4", 3, {"0", "0", "4"}, {"-", "-.", "4"}},
  };
  for (const LineCase& c : cases) {
    Reader r(c.line + "\n", c.variables);
    ASSERT_FALSE(r.next()) << c.line;
    EXPECT_EQ(r.values(), c.values) << c.line;
    for (int i = 1; i <= c.variables; ++i)
      EXPECT_EQ(r.record.token_text(i), c.tokens[i - 1]) << c.line << " #" << i;
  }
}

TEST(ReadCase, ZeroIsNeverNegative) {
  Reader r("- -. -0 -0.00\n", 4);
  ASSERT_FALSE(r.next());
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(r.record.case_values[i], 0) << i;
    EXPECT_FALSE(std::signbit(r.record.case_values[i])) << i;
  }
  // The scanner's own figures: "-" has 1 character before the point, "-." too.
  EXPECT_EQ(r.max_width[1], 1);
  EXPECT_EQ(r.max_int_part[1], 1);
  EXPECT_EQ(r.max_width[2], 2);
  EXPECT_EQ(r.max_int_part[2], 1);
  EXPECT_EQ(r.max_decimals[2], 0);
}

TEST(ScanValue, FiguresOfATokenAndTheColumnReached) {
  struct Figures {
    std::string text;
    double value;
    int length, int_part, decimals, reached;
  };
  const std::vector<Figures> cases = {
      {"25 ", 25, 2, 2, 0, 3},
      {"-3.75,", -3.75, 5, 2, 2, 6},
      {".5", 0.5, 2, 0, 1, 3},
      {"7.", 7, 2, 1, 0, 3},
      {"  .  ", 0, 1, 0, 0, 4},
      {"1.2.3", 1.2, 3, 1, 1, 4},
      {"0.1", 0.1, 3, 1, 1, 4},
      // Long tokens are measured whole; the value is the nearest double.
      {"123456789012345678.25", 123456789012345678.25, 21, 18, 2, 22},
      {"-.0000000000015", -.0000000000015, 15, 1, 13, 16},
  };
  for (const Figures& c : cases) {
    std::string line = c.text;
    line.resize(LINE_LENGTH, ' ');
    int reached = 0;
    const ScannedValue s = scan_value(line.data(), 1, reached);
    EXPECT_EQ(s.value, c.value) << c.text;
    EXPECT_EQ(s.length, c.length) << c.text;
    EXPECT_EQ(s.int_part, c.int_part) << c.text;
    EXPECT_EQ(s.decimals, c.decimals) << c.text;
    EXPECT_EQ(reached, c.reached) << c.text;
    EXPECT_FALSE(s.missing);
  }
}

TEST(ScanValue, CaretAndTheEndOfTheLine) {
  std::string line(LINE_LENGTH, ' ');
  line[4] = '^';
  int reached = 0;
  ScannedValue s = scan_value(line.data(), 1, reached);
  EXPECT_TRUE(s.missing);
  EXPECT_EQ(reached, 6);
  s = scan_value(line.data(), 6, reached);  // nothing more on the line
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.token_column, 0);
  EXPECT_EQ(reached, LINE_LENGTH);
  reached = 77;
  s = scan_value(line.data(), LINE_LENGTH + 1, reached);  // beyond the line: nothing examined
  EXPECT_EQ(reached, 77);
  EXPECT_EQ(s.length, 0);
}

TEST(ReadCase, ATokenReachingColumn200EndsTheCase) {
  // "123" in columns 198 to 200; what stands beyond column 200 is not read.
  Reader r(std::string(197, ' ') + "123 456\n" + std::string(199, ' ') + "8\n", 2);
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.values(), (std::vector<std::string>{"123", "0"}));
  EXPECT_EQ(r.max_width[2], 0);
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.values(), (std::vector<std::string>{"8", "0"}));

  // A line filled to column 200 with "1 " ends after its 100th value.
  std::string full;
  for (int i = 0; i < 100; ++i) full += "1 ";
  Reader f(full + "\n", 120);
  ASSERT_FALSE(f.next());
  EXPECT_EQ(f.record.case_values[100], 1);
  EXPECT_EQ(f.max_width[100], 1);
  EXPECT_EQ(f.max_width[101], 0);
  EXPECT_FALSE(f.record.case_missing[101]);
}

TEST(ReadCase, MaximaRunOverTheCases) {
  Reader r("123 ^ 5\n4.25 ^\n-1 ^ 10.5\n", 3);
  ASSERT_FALSE(r.next());
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.max_width[1], 6);  // max(3, 4, 3 + 2 + 1)
  EXPECT_EQ(r.max_decimals[1], 2);
  EXPECT_EQ(r.max_int_part[1], 3);
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.max_width[1], 6);
  EXPECT_EQ(r.max_width[2], 0);  // every value missing
  EXPECT_EQ(r.max_decimals[2], 0);
  EXPECT_EQ(r.max_width[3], 4);
  EXPECT_EQ(r.max_decimals[3], 1);
  // The third line's shorter second case leaves the third value 0 on line two.
  EXPECT_TRUE(r.next());
  // At the end the last case is still there.
  EXPECT_EQ(r.values(), (std::vector<std::string>{"-1", "^", "10.5"}));
  EXPECT_EQ(r.record.token_text(3), "10.5");
}

}  // namespace
}  // namespace kelvanto
