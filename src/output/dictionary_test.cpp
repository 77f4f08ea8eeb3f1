/*
 * Runs conversions from scripted data and answers, then checks the output lines, the format text
 * and the messages drawn. The cases cover variables without data, the question whether to drop
 * them and its refused answers, and the field widths that follow from the data. Expected messages
 * are written without the closing backquote that the drawing code passes.
 */
#include "output/dictionary.h"

#include <gtest/gtest.h>

#include "testing/conversion_fixture.h"

namespace kelvanto {
namespace {

const std::string HUH = " Huh?   yes = y   no = n ";

TEST(Dictionary, TheExampleConversionByteForByte) {
  Conversion c({"age", "sex", "income"}, "25 1 1234.5\n7 2 800\n31 2 12.75\n");
  c.label(2, {{1, "male"}, {2, "female"}});
  // The widest income needs four digits, the point and two decimals, 7 characters, so its field is
  // the 8 columns 6 to 13. The two decimals come from 12.75 and are given to the other values too.
  EXPECT_EQ(c.run(), crlf_lines({"age              (1-3)", "sex              (4-5)", "/", "1 male           ",
                                 "2 female         ", "/", "income           (6-13)", "begin data",
                                 " 25 1 1234.50", "  7 2  800.00", " 31 2   12.75"}));
  EXPECT_EQ(c.t.tables.format_text, "(i3,i2,f8.2)");
  EXPECT_TRUE(c.t.drew(40, 150, 14, " format:"));
  EXPECT_TRUE(c.t.drew(45, 165, 14, "(i3,i2,f8.2)"));
  // Nothing without data: no message and no question (no answer was scripted).
  EXPECT_EQ(c.t.input.reads, 0);
  // Row 300 is where the first variable without data would be listed (315 - 15 * 1).
  for (const DrawnMessage& m : c.t.events.messages) EXPECT_NE(m.y, 300) << m.text;
}

// Builds the expected message with the name padded to its full length, as the stored names are.
std::string no_data(int variable, const std::string& name) {
  std::string field = name;
  field.resize(NAME_LENGTH, ' ');
  return "   there is no data for variable #" + right_justified(variable, 3) + " (" + field + ")";
}

TEST(Dictionary, FiveVariablesWithoutDataAndTheAnswersRefused) {
  // Answers are padded to four characters and compared whole, so "yes", a y after a blank and an
  // empty answer are all refused before the fourth is taken.
  Conversion c({"a", "b", "c", "d", "e", "f"}, "1\n22\n", {"yes", " y", "", "y"});
  const std::string out = c.run();
  EXPECT_TRUE(c.t.drew(100, 300, 14, no_data(2, "b")));
  EXPECT_TRUE(c.t.drew(100, 285, 14, no_data(3, "c")));
  EXPECT_TRUE(c.t.drew(100, 270, 14, no_data(4, "d")));
  // Drawn again for each variable after the third, here e and f.
  EXPECT_EQ(c.count_drawn(100, 255, 14, "              to "), 2);
  // Row 240: the fifth drawn, erased when the sixth comes, then the sixth.
  EXPECT_TRUE(c.t.drew(100, 240, 14, no_data(5, "e")));
  // Colour 0 draws the old text over itself to erase it, so the erasing call must carry the same
  // text as the call that drew it.
  EXPECT_TRUE(c.t.drew(100, 240, 0, no_data(5, "e")));
  EXPECT_TRUE(c.t.drew(100, 240, 14, no_data(6, "f")));
  EXPECT_FALSE(c.t.drew(100, 240, 0, no_data(6, "f")));
  EXPECT_TRUE(c.t.drew(100, 315, 13, " Should these variables be ignored? (y/n):"));
  EXPECT_EQ(c.count_drawn(200, 330, 12, HUH), 3);
  // The text is wiped after the accepted answer as well, which makes one more than the three
  // refusals.
  EXPECT_EQ(c.count_drawn(200, 330, 0, HUH), 4);  // after every answer read
  EXPECT_TRUE(c.t.drew(370, 315, 15, "y   "));
  EXPECT_EQ(c.t.input.reads, 4);
  EXPECT_EQ(out, crlf_lines({"a                (1-3)", "begin data", "  1", " 22"}));
  EXPECT_EQ(c.t.tables.format_text, "(i3)");
}

TEST(Dictionary, AnswersAccepted) {
  // Blanks after the letter are lost in the padding to four characters, so these answers all
  // compare equal to "y   " or "Y   ".
  for (const std::string answer : {"y", "Y  ", "Y"}) {
    Conversion c({"a", "b"}, "1\n", {answer});
    EXPECT_EQ(c.run(), crlf_lines({"a                (1-2)", "begin data", " 1"})) << answer;
    EXPECT_TRUE(c.t.drew(370, 315, 15, padded(answer, 4))) << answer;
  }
}

TEST(Dictionary, AnswerNKeepsTwoColumnFields) {
  // Any width of 0 is laid out as two columns, which is why b and c get i2 in the format text
  // although no value was measured for them.
  Conversion c({"a", "b", "c"}, "1 ^\n2 ^\n", {"N"});
  // b has only missing values and c is reached by no line: both blank.
  EXPECT_EQ(c.run(), crlf_lines({"a                (1-2)", "b                (3-4)", "c                (5-6)",
                                 "begin data", " 1    ", " 2    "}));
  EXPECT_TRUE(c.t.drew(100, 330, 14, " These variables will be kept; all their values will be \"0\""));
  EXPECT_TRUE(c.t.drew(370, 315, 15, "N   "));
  EXPECT_EQ(c.t.tables.format_text, "(i2,i2,i2)");
}

TEST(Dictionary, AnswerYDropsExactlyTheVariablesWithoutData) {
  // The x leaves the width of d at 0, just as ^ does for b. The field of c combines two lines: two
  // characters before the point from -6 and one decimal from 3.5 make 4, plus one column in front.
  Conversion c({"a", "b", "c", "d"}, "1 ^ 3.5 x\n44 ^ -6\n", {"y"});
  c.label(2, {{1, "dropped"}});
  c.label(3, {{7, "seven"}});
  // d is reached by no value either; the labels of b go with it.
  EXPECT_EQ(c.run(), crlf_lines({"a                (1-3)", "c                (4-8)", "/", "7 seven          ",
                                 "/", "begin data", "  1  3.5", " 44 -6.0"}));
  EXPECT_EQ(c.t.tables.format_text, "(i3,f5.1)");
}

TEST(Dictionary, NoVariableLeftWritesAnEmptyLinePerCase) {
  // The blank last line is a case too, so three empty lines follow "begin data" and the number of
  // output lines still matches the number of cases.
  Conversion c({"a"}, "^\n^\n\n", {"y"});
  EXPECT_EQ(c.run(), crlf_lines({"begin data", "", "", ""}));
  EXPECT_EQ(c.t.tables.format_text, "()");
}

TEST(Dictionary, FormatTextShownInRowsOf100) {
  // Each field adds three characters ("i2" and a comma or the closing bracket) to the opening
  // bracket: 33 variables give exactly 100, one full row, and 50 give 151, which needs a second
  // row.
  for (int count : {33, 50}) {
    std::vector<std::string> names;
    std::string data;
    for (int i = 1; i <= count; ++i) {
      names.push_back("v" + std::to_string(i));
      data += "1 ";
    }
    // Turns the blank after the last value into the line end, so that the data is a single case.
    data.back() = '\n';
    Conversion c(names, data);
    c.run();
    const std::string& text = c.t.tables.format_text;
    ASSERT_EQ(text.size(), static_cast<std::size_t>(1 + 3 * count));
    EXPECT_TRUE(c.t.drew(45, 165, 14, text.substr(0, 100)));
    EXPECT_EQ(c.t.drew(45, 180, 14, text.substr(100)), count == 50);
    int second_rows = 0;
    for (const DrawnMessage& m : c.t.events.messages) second_rows += m.x == 45 && m.y == 180;
    // Counts whatever is drawn at the second row's place, so an empty second row for the
    // 100-character text would fail the test.
    EXPECT_EQ(second_rows, count == 50 ? 1 : 0);
  }
}

TEST(Dictionary, WideFieldsAndLongLines) {
  // Fields of 100, 100 and 151 columns: the data lines run to column 351.
  const std::string d99(99, '9');
  const std::string d150(150, '8');
  // The first line has no third value, so its 151 columns for c must still be written as blanks.
  Conversion c({"a", "b", "c"}, d99 + " " + d99 + "\n1 1 " + d150 + "\n");
  const std::string out = c.run();
  EXPECT_EQ(
      out, crlf_lines({"a                (1-100)", "b                (101-200)", "c                (201-351)",
                       "begin data", " " + d99 + " " + d99 + std::string(151, ' '),
                       std::string(99, ' ') + "1" + std::string(99, ' ') + "1 " + d150}));
  EXPECT_EQ(c.t.tables.format_text, "(i100,i100,i151)");
}

TEST(Dictionary, TwoDigitDecimalCountInTheFormatText) {
  // The first value sets 12 decimals and the second two characters before the point, so the field
  // is 2 + 1 + 12 characters plus one column in front, 16 in all, wider than either value as
  // typed.
  Conversion c({"p", "q"}, ".500000000000 1\n-3 2\n");
  EXPECT_EQ(c.run(), crlf_lines({"p                (1-16)", "q                (17-18)", "begin data",
                                 "   .500000000000 1", " -3.000000000000 2"}));
  EXPECT_EQ(c.t.tables.format_text, "(f16.12,i2)");
}

}  // namespace
}  // namespace kelvanto
