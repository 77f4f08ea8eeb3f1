#include "output/case_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffered_files.h"
#include "testing/memory_files.h"
#include "testing/test_platform.h"
#include "testing/value_reference.h"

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
    return !read_case(*t.session.document, variable_count, record, max_width, max_decimals, max_int_part);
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
      std::snprintf(text, sizeof text, "%g", case_value(record, i));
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
      {"1 2", 4, {"1", "2", "^", "^"}, {"1", "2", "", ""}},  // values the line does not hold are missing
      {"1 2 3 4", 2, {"1", "2"}, {"1", "2"}},
      {"", 3, {"^", "^", "^"}, {"", "", ""}},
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
    EXPECT_EQ(case_value(r.record, i), 0) << i;
    EXPECT_FALSE(std::signbit(case_value(r.record, i))) << i;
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
    int reached = 0;
    const ScannedValue s = scan_value(c.text, 1, reached);
    EXPECT_EQ(s.value, c.value) << c.text;
    EXPECT_EQ(s.length, c.length) << c.text;
    EXPECT_EQ(s.int_part, c.int_part) << c.text;
    EXPECT_EQ(s.decimals, c.decimals) << c.text;
    EXPECT_EQ(reached, c.reached) << c.text;
    EXPECT_FALSE(s.missing);
  }
}

TEST(ScanValue, CaretAndTheEndOfTheLine) {
  std::string line(200, ' ');
  line[4] = '^';
  int reached = 0;
  ScannedValue s = scan_value(line, 1, reached);
  EXPECT_TRUE(s.missing);
  EXPECT_FALSE(s.absent);
  EXPECT_EQ(reached, 6);
  s = scan_value(line, 6, reached);  // nothing more on the line
  EXPECT_TRUE(s.absent);
  EXPECT_FALSE(s.missing);
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.token_column, 0);
  EXPECT_EQ(reached, 201);
  s = scan_value(line, 201, reached);
  EXPECT_TRUE(s.absent);
}

// Tokens beyond the range of a double keep their whole length and read as the
// library's conversion has them (infinity, or 0 for a fraction too small), never as 0
// for a huge number.
TEST(ScanValue, TokensBeyondTheRangeOfADouble) {
  int reached = 0;
  const std::string huge = std::string(400, '1');
  ScannedValue s = scan_value(huge, 1, reached);
  EXPECT_EQ(s.length, 400);
  EXPECT_EQ(s.value, std::strtod(huge.c_str(), nullptr));
  EXPECT_TRUE(std::isinf(s.value));
  const std::string negative = "-" + huge;
  s = scan_value(negative, 1, reached);
  EXPECT_TRUE(std::isinf(s.value));
  EXPECT_LT(s.value, 0);
  const std::string tiny = "." + std::string(400, '0') + "1";
  s = scan_value(tiny, 1, reached);
  EXPECT_EQ(s.value, std::strtod(tiny.c_str(), nullptr));
}

TEST(ReadCase, ValuesBeyondColumn200AreRead) {
  const std::string long_value(210, '7');
  Reader r(std::string(197, ' ') + "123 456\n" + std::string(195, ' ') + long_value + " 8\n", 2);
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.values(), (std::vector<std::string>{"123", "456"}));
  ASSERT_FALSE(r.next());
  EXPECT_EQ(r.record.token_text(1), long_value);  // a value that crosses column 200 is whole
  EXPECT_EQ(r.record.token_text(2), "8");
  EXPECT_EQ(r.max_width[1], 210);

  std::string full;
  for (int i = 0; i < 300; ++i) full += "1 ";
  Reader f(full + "\n", 320);
  ASSERT_FALSE(f.next());
  EXPECT_EQ(case_value(f.record, 300), 1);
  EXPECT_EQ(f.record.values_found, 300);
  EXPECT_TRUE(f.record.case_missing[301]);  // the line ends: the rest are missing
  EXPECT_EQ(f.max_width[301], 0);
}

// How many variables a line gives a value, and whether a value stands after the last
// variable's: trailing text counts only where it holds a number or a caret.
TEST(ReadCase, ValuesFoundAndExtraValues) {
  struct Count {
    std::string line;
    int variables;
    int found;
    bool extra;
  };
  for (const Count& c : std::vector<Count>{
           {"1 2 3", 3, 3, false},
           {"1 2", 3, 2, false},
           {"", 2, 0, false},
           {"1 ^", 2, 2, false},
           {"1 2 ^", 2, 2, true},
           {"1 2 3", 2, 2, true},
           {"1 2-3", 2, 2, true},
           {"1 2 late reply", 2, 2, false},
           {"1 2 3rd call", 2, 2, true},
           {"1 2 .", 2, 2, true},
       }) {
    for (const std::string& padding : {std::string(), std::string(300, ' ')}) {
      Reader r(padding + c.line + "\n", c.variables);
      ASSERT_FALSE(r.next());
      EXPECT_EQ(r.record.values_found, c.found) << c.line << " after " << padding.size();
      EXPECT_EQ(r.record.has_extra_value, c.extra) << c.line << " after " << padding.size();
    }
  }
}

// How a pass reads its cases: with the tokens (the writer), or with the maxima alone
// (the census).
struct ReadMode {
  bool keep_tokens;
};
constexpr ReadMode read_modes[] = {{true}, {false}};

// Every case of contents as read through a buffer of buffer_size, as text (the count of
// values, a further value, each value's token where the mode keeps it and its number,
// or "^"), then the maxima.
std::vector<std::string> read_all(const std::string& contents, int variables, std::size_t buffer_size,
                                  ReadMode mode) {
  const std::unique_ptr<BufferedDocument> document = document_over(contents, buffer_size);
  std::vector<std::string> cases;
  CaseRecord record;
  record.keep_tokens = mode.keep_tokens;
  PerVariable width, decimals, int_part;
  while (read_case(*document, variables, record, width, decimals, int_part)) {
    std::string text = std::to_string(record.values_found) + (record.has_extra_value ? "+" : "") + ":";
    for (int i = 1; i <= variables; ++i) {
      const std::string token = mode.keep_tokens ? std::string(record.token_text(i)) : "";
      const std::string value = mode.keep_tokens ? std::to_string(case_value(record, i)) : "";
      text += record.case_missing[i] ? "^" : token + "=" + value;
      text += "|";
    }
    cases.push_back(text);
  }
  for (int i = 1; i <= variables; ++i)
    cases.push_back(std::to_string(width[i]) + "," + std::to_string(decimals[i]) + "," +
                    std::to_string(int_part[i]));
  return cases;
}

constexpr std::size_t WHOLE = 1 << 16;  // a buffer the lines of these tests fit

// A line that comes in pieces (longer than the read buffer) is read exactly as the
// same line read whole: the same values, tokens, missing flags, counts and maxima, at
// many buffer sizes, in every way a pass reads.
TEST(ReadCase, LinesInPiecesReadAsWholeLines) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const std::string alphabet = "0123456789.-^ ,x\t";
  std::string contents;
  for (int line = 0; line < 300; ++line) {
    const int length = static_cast<int>(next() % (line % 10 == 0 ? 4000 : 400));
    for (int k = 0; k < length; ++k) {
      // Now and then a run of digits long enough to span several pieces.
      if (next() % 200 == 0) contents += std::string(next() % 300, static_cast<char>('0' + next() % 10));
      contents += alphabet[next() % alphabet.size()];
    }
    contents += line % 3 ? "\n" : "\r\n";
  }
  for (const int variables : {5, 40, 2000}) {
    for (const ReadMode mode : read_modes) {
      const std::vector<std::string> whole = read_all(contents, variables, WHOLE, mode);
      ASSERT_EQ(whole.size(), 300u + variables);
      for (const std::size_t buffer_size : {16, 17, 31, 63, 64, 65, 97, 128, 1000})
        EXPECT_EQ(read_all(contents, variables, buffer_size, mode), whole)
            << variables << " variables, buffer " << buffer_size << ", mode " << mode.keep_tokens;
    }
  }
}

// Each kind of token placed at every column around the end of the first piece (and so
// crossing it at every offset), alone at the line's end or with further values, before
// LF or CR LF: read in pieces as it is read whole.
TEST(ReadCase, TokensAcrossTheEndOfAPiece) {
  const std::vector<std::string> tokens = {
      "12345",
      "1.25",
      "1.2.3",
      "..5",
      "5..",
      "-7",
      "5-3",
      "--",
      "-.",
      "-.-",
      "^",
      "7^",
      "^^",
      "12.",
      ".",
      // Longer than a piece, with a second point in a later piece.
      std::string(150, '4'),
      "1." + std::string(100, '0') + ".5",
      "-" + std::string(70, '9') + "." + "25",
  };
  for (const std::size_t buffer_size : {16, 23, 64}) {
    const int size = static_cast<int>(buffer_size);
    for (const std::string& token : tokens) {
      const int length = static_cast<int>(token.size());
      for (int start = std::max(1, size - length - 2); start <= 2 * size + 2; ++start) {
        for (const std::string tail : {"", " 4 ^ 5 6"}) {
          const std::string filler =
              start >= 3 ? "3" + std::string(start - 2, ' ') : std::string(start - 1, ',');
          for (const std::string ending : {"\n", "\r\n"}) {
            const std::string contents = filler + token + tail + ending + "8 9" + ending;
            for (const ReadMode mode : read_modes)
              EXPECT_EQ(read_all(contents, 4, buffer_size, mode), read_all(contents, 4, WHOLE, mode))
                  << "buffer " << buffer_size << ": [" << contents << "]";
          }
        }
      }
    }
  }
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
  EXPECT_TRUE(r.next());
  // At the end the last case is still there.
  EXPECT_EQ(r.values(), (std::vector<std::string>{"-1", "^", "10.5"}));
  EXPECT_EQ(r.record.token_text(3), "10.5");
}

}  // namespace
}  // namespace kelvanto
