#include "ui/message.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

struct MessageTest : ::testing::Test {
  TestPlatform t;
  void SetUp() override { init_graphics(t.ui); }
  bool lit(int x, int y) const { return t.screen.pixel(x, y) != 0; }
  // The lit columns of one pixel row between x0 and x1.
  std::vector<int> lit_columns(int y, int x0, int x1) const {
    std::vector<int> columns;
    for (int x = x0; x <= x1; ++x)
      if (lit(x, y)) columns.push_back(x);
    return columns;
  }
};

TEST_F(MessageTest, GlyphPixelsFollowTheRowScan) {
  draw_message(t.ui, 100, 50, 15, "A`");
  EXPECT_EQ(lit_columns(52, 100, 120), std::vector<int>{105});         // row 2: pen + 5
  EXPECT_EQ(lit_columns(54, 100, 120), (std::vector<int>{103, 107}));  // row 4
  EXPECT_EQ(t.screen.pixel(105, 52), 15);
  EXPECT_EQ(t.lit_pixels(0, 0, 639, 51) + t.lit_pixels(0, 61, 639, 479), 0);  // rows 2 to 10 only
  EXPECT_EQ(t.screen.cursor_column, 5);
  EXPECT_EQ(t.screen.cursor_row, 8);
}

TEST_F(MessageTest, AdvancesAndSmallGlyphs) {
  // A blank advances 3 and lights nothing; "." lights pen + 3 on row 10.
  draw_message(t.ui, 10, 100, 14, " .`");
  EXPECT_EQ(t.lit_pixels(0, 0, 639, 479), 1);
  EXPECT_TRUE(lit(10 + 3 + 3, 110));
  // An underscore lights pen + 3 to pen + 7 on row 11 and advances 6.
  draw_message(t.ui, 200, 200, 14, "__`");
  EXPECT_EQ(lit_columns(211, 190, 230), (std::vector<int>{203, 204, 205, 206, 207, 209, 210, 211, 212, 213}));
  // "M" and "W" are seven columns wide on a width of 6: their bit worth 2^W reaches
  // pen + 2; the hook of "j" reaches pen + 2 on row 13.
  draw_message(t.ui, 300, 300, 14, "M`");
  EXPECT_EQ(lit_columns(302, 295, 315), (std::vector<int>{302, 308}));
  draw_message(t.ui, 300, 330, 14, "W`");
  EXPECT_EQ(lit_columns(332, 295, 315), (std::vector<int>{302, 308}));
  draw_message(t.ui, 300, 360, 14, "j`");
  EXPECT_EQ(lit_columns(373, 300, 310), (std::vector<int>{302, 303}));
}

TEST_F(MessageTest, CharactersWithoutARowDrawTheFallbackGlyph) {
  auto fallback_rows = [&](int x, int y) {
    std::vector<std::vector<int>> rows;
    for (int j = 2; j <= 13; ++j) {
      std::vector<int> row;
      for (int k = 1; k <= 7; ++k)
        if (lit(x + k, y + j)) row.push_back(k);
      rows.push_back(row);
    }
    return rows;
  };
  std::string codes = "^|~\t";
  codes += static_cast<char>(200);  // above 150, from document text
  codes += static_cast<char>(1);
  int y = 20;
  for (char ch : codes) {
    draw_message(t.ui, 50, y, 12, std::string(1, ch) + "`");
    auto rows = fallback_rows(50, y);
    // Row j holds the bit pattern of j within 7 columns: bit b lights column 7 - b.
    for (int j = 2; j <= 13; ++j) {
      std::vector<int> expected;
      for (int b = 6; b >= 0; --b)
        if (j & (1 << b)) expected.push_back(7 - b);
      EXPECT_EQ(rows[static_cast<std::size_t>(j - 2)], expected)
          << int(static_cast<unsigned char>(ch)) << " row " << j;
    }
    y += 20;
  }
}

TEST_F(MessageTest, TerminatorAndLengthLimit) {
  t.video.set_cursor(0, 0);
  draw_message(t.ui, 10, 10, 15, "`ABC");
  EXPECT_EQ(t.lit_pixels(0, 0, 639, 479), 0);
  EXPECT_EQ(t.screen.cursor_column, 5);
  EXPECT_EQ(t.screen.cursor_row, 8);
  // 120 points without a terminator: exactly 100 are drawn, one pixel each.
  draw_message(t.ui, 0, 100, 15, std::string(120, '.'));
  EXPECT_EQ(t.lit_pixels(0, 100, 639, 120), 100);
  EXPECT_TRUE(lit(99 * 3 + 3, 110));
  EXPECT_FALSE(lit(100 * 3 + 3, 110));
  EXPECT_EQ(t.events.messages.back().text.size(), 100u);
  // Pixels beyond x 639 are dropped, never written elsewhere.
  draw_message(t.ui, 630, 300, 15, "MMMM`");
  EXPECT_GT(t.lit_pixels(630, 300, 639, 315), 0);
  EXPECT_EQ(t.lit_pixels(0, 301, 20, 316), 0);
  draw_message(t.ui, 0, 200, 15, "ab");  // shorter, without terminator: whole
  EXPECT_GT(t.lit_pixels(0, 200, 20, 215), 0);
}

TEST_F(MessageTest, DrawingAgainInColourZeroErases) {
  const auto before = t.screen.pixels;
  draw_message(t.ui, 40, 60, 13, " Hello, World_ 123!`");
  EXPECT_NE(t.screen.pixels, before);
  draw_message(t.ui, 40, 60, 0, " Hello, World_ 123!`");
  EXPECT_EQ(t.screen.pixels, before);
  // The pen starts at x on every call: the same text twice lights the same pixels.
  draw_message(t.ui, 40, 60, 13, "Same`");
  const auto once = t.screen.pixels;
  draw_message(t.ui, 40, 60, 13, "Same`");
  EXPECT_EQ(t.screen.pixels, once);
}

TEST_F(MessageTest, SpecimenPicture) {
  int y = 10;
  std::string all;
  for (std::string_view row : font_source) all += row[0];
  for (std::size_t i = 0; i < all.size(); i += 60, y += 16)
    draw_message(t.ui, 10, y, 15, all.substr(i, 60) + "`");
  for (int colour = 1; colour < 16; ++colour) draw_message(t.ui, 10 + (colour - 1) * 40, 60, colour, "Ab9`");
  draw_message(t.ui, 10, 90, 14, " Press enter to continue . . . `");
  draw_message(t.ui, 10, 105, 12, " Your file should begin with the word <variables>.`");
  t.video.set_cursor(5, 10);
  t.console.write(" Console font: The quick brown fox jumps over the lazy dog 0123456789", false);
  write_screen_png(t.screen, std::string(KELVANTO_BUILD_DIR) + "/specimen.png");
  EXPECT_GT(t.lit_pixels(0, 160, 639, 175), 0);
}

}  // namespace
}  // namespace kelvanto
