/*
 * Checks placing, drawing and comparing by calling the functions on plain numbers and buffers, so
 * no display is needed. The placing and changed-area results are compared with figures worked out
 * by hand. The text test takes its expected dots from the console font itself, so it catches a
 * shifted cell or cursor but does not depend on how a letter looks.
 */
#include "frontend/window/picture.h"

#include <gtest/gtest.h>

#include "emulation/console_font.h"

namespace kelvanto {
namespace {

TEST(PicturePlace, KeepsAWholeFactorAndCentresOnBlack) {
  struct Case {
    int client_width, client_height, height;
    PicturePlace expected;
  };
  // The sizes sit at and around the points where the factor changes. At 1919 x 1000 the width
  // still allows 2, and the odd remainder of 639 is halved down to 319; one pixel more in width,
  // with enough height, allows 3. At 300 x 200 the offsets are (300 - 640) / 2 = -170 and (200 -
  // 480) / 2 = -140.
  const Case cases[] = {
      {1280, 960, 480, {2, 0, 0, 1280, 960}},
      {1280, 960, 400, {2, 0, 80, 1280, 800}},  // the text screen centred in the same frame
      {1500, 1101, 480, {2, 110, 70, 1280, 960}},
      {1919, 1000, 480, {2, 319, 20, 1280, 960}},
      {1920, 1440, 480, {3, 0, 0, 1920, 1440}},
      {700, 1200, 400, {1, 30, 400, 640, 400}},  // width limits it
      {1279, 960, 480, {1, 319, 240, 640, 480}},
      {300, 200, 480, {1, -170, -140, 640, 480}},  // smaller than the screen: still 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(place_picture(c.client_width, c.client_height, c.height), c.expected)
        << c.client_width << " x " << c.client_height << ", picture height " << c.height;
}

TEST(PicturePlace, DoublesOnlyWhenTheDesktopHoldsTheDoubledScreenAndAFrame) {
  EXPECT_EQ(initial_factor(1920, 1080), 2);
  // The exact limit: 2 * 480 rows plus 40 for the frame make 1000, so the next case, one row less,
  // falls back to 1.
  EXPECT_EQ(initial_factor(1280, 1000), 2);
  EXPECT_EQ(initial_factor(1280, 999), 1);
  EXPECT_EQ(initial_factor(1279, 1200), 1);
  EXPECT_EQ(initial_factor(1024, 768), 1);
}

TEST(RenderPicture, TextCellsInTheConsoleFontWithTheUnderlineCursor) {
  ScreenState screen;
  screen.cell(3, 2) = TextCell{'A', CONSOLE_COLOUR};
  // The cursor stands in the cell right of the letter, so that glyph dots and underline can be
  // told apart.
  screen.cursor_column = 4;
  screen.cursor_row = 2;
  std::vector<std::uint8_t> picture;
  for (bool cursor : {false, true}) {
    render_picture(screen, cursor, picture);
    const auto& glyph = console_font['A'];
    for (int y = 0; y < CELL_HEIGHT; ++y)
      for (int x = 0; x < 2 * CELL_WIDTH; ++x) {
        // The high bit of a glyph row is its leftmost dot, so x counts down from 0x80.
        const bool in_a = x < CELL_WIDTH && (glyph[static_cast<std::size_t>(y)] & (0x80 >> x));
        const bool in_cursor = cursor && x >= CELL_WIDTH && y >= CELL_HEIGHT - 2;
        const int expected = in_a || in_cursor ? CONSOLE_COLOUR : 0;
        ASSERT_EQ(
            picture[static_cast<std::size_t>((2 * CELL_HEIGHT + y) * SCREEN_WIDTH + 3 * CELL_WIDTH + x)],
            expected)
            << "cursor " << cursor << " at " << x << ", " << y;
      }
  }
}

TEST(ChangedArea, BoundsEveryChangedPixelAndNothingMore) {
  std::vector<std::uint8_t> before(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
  std::vector<std::uint8_t> after = before;
  EXPECT_EQ(changed_area(before.data(), after.data(), SCREEN_HEIGHT), ChangedArea{});
  // These two pixels are opposite corners of one cell: columns 400 to 407 make a width of 8, rows
  // 320 to 335 a height of 16.
  after[static_cast<std::size_t>(320 * SCREEN_WIDTH + 407)] = 7;  // the spinner's cell
  after[static_cast<std::size_t>(335 * SCREEN_WIDTH + 400)] = 7;
  EXPECT_EQ(changed_area(before.data(), after.data(), SCREEN_HEIGHT), (ChangedArea{400, 320, 8, 16}));
  // The last pixel of the screen, at 639, 479, stretches the area to 640 - 400 = 240 by 480 - 320
  // = 160. With a height of 400 its row is not compared, and the area shrinks back to the cell.
  after[static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT - 1)] = 1;
  EXPECT_EQ(changed_area(before.data(), after.data(), SCREEN_HEIGHT), (ChangedArea{400, 320, 240, 160}));
  EXPECT_EQ(changed_area(before.data(), after.data(), 400),
            (ChangedArea{400, 320, 8, 16}));  // rows below the picture
}

TEST(RenderPicture, GraphicsPixelsInThePaletteAndNoCursor) {
  ScreenState screen;
  screen.mode = GRAPHICS_MODE;
  for (int colour = 0; colour < 16; ++colour)
    screen.pixels[static_cast<std::size_t>(colour)] = static_cast<std::uint8_t>(colour);
  std::vector<std::uint8_t> picture;
  render_picture(screen, true, picture);
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(picture[static_cast<std::size_t>(colour)], colour);
  // Rows 14 and 15 are where the underline would be drawn, and the picture was rendered with the
  // cursor asked for, so zeros here show that the graphics mode ignores it.
  EXPECT_EQ(picture[static_cast<std::size_t>(14 * SCREEN_WIDTH + 1)],
            0);  // where a text cursor at 0, 0 would be
  EXPECT_EQ(picture[static_cast<std::size_t>(15 * SCREEN_WIDTH + 6)], 0);
}

}  // namespace
}  // namespace kelvanto
