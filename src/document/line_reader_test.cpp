#include "document/line_reader.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"
#include "ui/font.h"
#include "ui/message.h"

namespace kelvanto {
namespace {

struct EndCase {
  std::string text;
  int length;
  int end;
  bool ends_with_comma;
};

TEST(FindLastNonBlank, OnlyTheBlankCountsAsBlank) {
  // The x is at index 199, column 200, so end is 201: one past the column, counted from 1.
  const std::string column_200 = std::string(199, ' ') + "x";
  for (const EndCase& c : std::vector<EndCase>{
           {std::string(200, ' '), 200, 0, false},
           {"id, sex,   ", 11, 9, true},
           {"a b\t", 4, 5, false},
           {",", 1, 2, true},
           {"a, b", 4, 5, false},
           {column_200, 200, 201, false},
           {std::string(15, ' '), 15, 0, false},
           {"  x", 3, 4, false},
       }) {
    int end = -1;
    // Both results start at values the case does not expect, so the checks fail if the function
    // leaves either one unwritten.
    bool comma = !c.ends_with_comma;
    find_last_non_blank(c.text, end, comma);
    EXPECT_EQ(end, c.end) << '"' << c.text << '"';
    EXPECT_EQ(comma, c.ends_with_comma) << '"' << c.text << '"';
  }
}

struct NoticeTest : ::testing::Test {
  TestPlatform t;
  document_line line;
  std::int64_t counter = 0;

  // Graphics are set up first because reading a line draws its notice.
  void open(const std::string& contents) {
    init_graphics(t.ui);
    t.open_document("doc.txt", contents);
  }
  // The messages drawn from index first on.
  std::vector<DrawnMessage> drawn_since(std::size_t first) const {
    return {t.events.messages.begin() + static_cast<std::ptrdiff_t>(first), t.events.messages.end()};
  }
};

TEST_F(NoticeTest, FirstNoticeDrawsWithoutErasingAndTheNextErasesIt) {
  open("abc\n  x,  \n");
  // Each read waits for one Enter, so two answers serve the two reads; what is typed before Enter
  // has no effect on the line.
  t.answer({"typed", ""});
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  const std::string prompt = " Press enter to continue . . . ";
  // Recorded messages come without the terminator. The text is "abc " with one blank because end
  // is 4 and the notice draws columns 1 to end, although the stored line is only "abc".
  EXPECT_EQ(
      t.events.messages,
      (std::vector<DrawnMessage>{
          {100, 440, 12, prompt}, {100, 440, 0, prompt}, {50, 75, 15, " Line #  1:"}, {50, 90, 14, "abc "}}));
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(line.end, 4);
  EXPECT_FALSE(line.ends_with_comma);
  EXPECT_EQ(line.view(), "abc");
  // The Enter was read at column 2, row 4: the typed text echoes in that cell; the
  // cursor is left at column 5, row 5.
  EXPECT_GT(t.lit_pixels(2 * 8, 4 * 16, 3 * 8 - 1, 5 * 16 - 1), 0);
  EXPECT_EQ(t.screen.cursor_column, 5);
  EXPECT_EQ(t.screen.cursor_row, 5);

  // Marks where the second notice begins, so that the first one's messages stay out of the next
  // comparison.
  const std::size_t before = t.events.messages.size();
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  // The old number and text are redrawn in colour 0 just before their successors. The new text has
  // five characters: the comma is in column 4, so end is 5 and one blank follows it.
  EXPECT_EQ(drawn_since(before), (std::vector<DrawnMessage>{{100, 440, 12, prompt},
                                                            {100, 440, 0, prompt},
                                                            {50, 75, 0, " Line #  1:"},
                                                            {50, 75, 15, " Line #  2:"},
                                                            {50, 90, 0, "abc "},
                                                            {50, 90, 14, "  x, "}}));
  EXPECT_EQ(line.end, 5);
  EXPECT_TRUE(line.ends_with_comma);
  // The erasures leave exactly the second notice at the top of the screen (right of
  // the typed echo in row 4, which ends at x = 55).
  TestPlatform fresh;
  // A screen that has shown nothing but the second notice serves as the reference; a pixel left
  // over from the first notice would differ from it.
  init_graphics(fresh.ui);
  draw_message(fresh.ui, 50, 75, 15, " Line #  2:`");
  draw_message(fresh.ui, 50, 90, 14, "  x, `");
  for (int y = 60; y < 110; ++y)
    for (int x = 56; x < 640; ++x) ASSERT_EQ(t.screen.pixel(x, y), fresh.screen.pixel(x, y)) << x << "," << y;
  EXPECT_TRUE(t.input.lines.empty());
}

TEST_F(NoticeTest, BlankLineShowsItsNumberAndNoText) {
  open("\n");
  ASSERT_TRUE(read_document_line(t.header(), line, counter));  // the ended input counts as Enter
  EXPECT_EQ(line.end, 0);
  EXPECT_FALSE(line.ends_with_comma);
  EXPECT_TRUE(t.drew(50, 75, 15, " Line #  1:"));
  EXPECT_TRUE(t.drew(50, 90, 14, ""));
  // With end 0 the notice text is just the terminator, so the text row stays dark.
  EXPECT_EQ(t.lit_pixels(0, 88, 639, 110), 0);
}

TEST_F(NoticeTest, EndOfFileDrawsNothingAndKeepsLineAndCounter) {
  open("last\n");
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  const std::size_t before = t.events.messages.size();
  // Counts console reads so far: the failed read must return before it waits for Enter, or a
  // caller would hang on a prompt nobody sees.
  const int reads = t.input.reads;
  EXPECT_FALSE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(t.events.messages.size(), before);
  EXPECT_EQ(t.input.reads, reads);  // no Enter asked for
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(line.end, 5);
  EXPECT_EQ(line.view(), "last");
}

TEST_F(NoticeTest, CounterIsRightJustifiedInThreeColumnsAndTakesMoreWhenItNeedsThem) {
  open("a\nb\nc\nd\ne\n");
  for (auto [start, text] : {std::pair<std::int64_t, const char*>{0, " Line #  1:"},
                             {8, " Line #  9:"},
                             {998, " Line #999:"},
                             {999, " Line #1000:"},
                             {4294967296, " Line #4294967297:"}}) {
    // Setting the counter by hand reaches large numbers with five short lines. The last start
    // value is 2 to the power 32, so the count and its text must hold more than 32 bits.
    counter = start;
    ASSERT_TRUE(read_document_line(t.header(), line, counter));
    EXPECT_EQ(counter, start + 1);
    EXPECT_TRUE(t.drew(50, 75, 15, text)) << text;
  }
}

TEST_F(NoticeTest, LongLinesAreReadWholeAndShownCutAt100) {
  const std::string digits = "0123456789";
  std::string full;
  for (int i = 0; i < 25; ++i) full += digits;  // 250 non-blank characters
  // Columns 196 to 200 are blank and b fills 201 to 250, so a reader that stopped at column 200
  // would report end 196 instead of 251.
  const std::string blank_at_200 = std::string(195, 'a') + std::string(5, ' ') + std::string(50, 'b');
  const std::string ninety_nine = std::string(99, 'c');
  const std::string very_long = std::string(100000, 'd') + ",  ";  // many times the read buffer
  // The very long line ends in CR LF; the text expected for it below has no CR, so both characters
  // count as the line's end.
  open(full + "\n" + blank_at_200 + "\n" + ninety_nine + "\n" + very_long + "\r\nnext\n");

  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(line.view(), full);
  EXPECT_EQ(line.end, 251);
  EXPECT_TRUE(t.drew(50, 90, 14, full.substr(0, 100)));

  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(line.end, 251);  // columns beyond 200 are read like the others
  EXPECT_EQ(line.view(), blank_at_200);

  // Last non-blank character in column 99: the field holds 100 characters, all drawn.
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(line.end, 100);
  // end is exactly 100, so the text is padded from 99 to 100 characters and gets no terminator;
  // the length limit ends the drawing.
  EXPECT_TRUE(t.drew(50, 90, 14, ninety_nine + " "));

  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(line.view(), very_long.substr(0, 100001));  // the blanks after the last character are not kept
  // The comma is in column 100001, after 100000 letters, so end is 100002 even though the notice
  // shows 100 characters.
  EXPECT_EQ(line.end, 100002);
  EXPECT_TRUE(line.ends_with_comma);
  EXPECT_TRUE(t.drew(50, 90, 14, very_long.substr(0, 100)));

  // The rest of a long line must not come back as a line of its own: the fifth read gives "next"
  // and the counter is 5.
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  EXPECT_EQ(line.view(), "next");
  EXPECT_EQ(counter, 5);
}

// A line read for its start only gives the notice, the counter, the end and the comma
// of the whole line, and its first LINE_START characters (without the blanks after
// the last other one); the next line is read as usual.
TEST(LineStart, KeepsTheStartAndMeasuresTheWholeLine) {
  const std::string lines[] = {
      "",
      "  x,  ",
      std::string(250, 'a'),
      std::string(99, 'c') + std::string(300, ' '),
      std::string(150, 'a') + std::string(150, ' ') + "z",  // the last character after column 200
      std::string(30, ' ') + std::string(300, ' ') + ",",
      std::string(100000, 'd') + ",  ",  // many times the read buffer
  };
  for (const std::string& text : lines) {
    const std::string document = text + "\r\nnext\n";
    TestPlatform whole, start;
    document_line whole_line, start_line;
    std::int64_t whole_counter = 6, start_counter = 6;
    for (TestPlatform* t : {&whole, &start}) {
      init_graphics(t->ui);
      t->open_document("doc.txt", document);
    }
    ASSERT_TRUE(read_document_line(whole.header(), whole_line, whole_counter));
    ASSERT_TRUE(read_document_line_start(start.header(), start_line, start_counter));
    const std::string_view label = std::string_view(text).substr(0, 20);
    EXPECT_EQ(start.events.messages, whole.events.messages) << label;
    EXPECT_EQ(start_counter, 7) << label;
    EXPECT_EQ(start_line.end, whole_line.end) << label;
    EXPECT_EQ(start_line.ends_with_comma, whole_line.ends_with_comma) << label;
    EXPECT_EQ(start_line.view(), whole_line.view().substr(0, LINE_START)) << label;
    ASSERT_TRUE(read_document_line(start.header(), start_line, start_counter));
    EXPECT_EQ(start_line.view(), "next") << label;
  }
}

TEST_F(NoticeTest, TabIsContent) {
  open("a b\t\n");
  ASSERT_TRUE(read_document_line(t.header(), line, counter));
  // The tab in column 4 is the last non-blank character, which makes end 5.
  EXPECT_EQ(line.end, 5);
  EXPECT_FALSE(line.ends_with_comma);
}

TEST(DocumentLine, IsBlankBeforeTheFirstRead) {
  const document_line line;
  EXPECT_EQ(line.view(), "");
  EXPECT_EQ(line.end, 0);
  EXPECT_FALSE(line.ends_with_comma);
}

}  // namespace
}  // namespace kelvanto
