/*
 * Checks the layout of the raw font rows, then the glyph table that load_font parses from them.
 */
#include "ui/font.h"

#include <gtest/gtest.h>

namespace kelvanto {
namespace {

TEST(Font, RowsHaveTheStoredLayout) {
  for (std::string_view row : font_source) {
    ASSERT_EQ(row.size(), static_cast<std::size_t>(FONT_ROW_LENGTH)) << row;
    EXPECT_EQ(row.substr(40), std::string(10, ' ')) << row;
  }
}

TEST(Font, LoadParsesTheRowsAndKeepsTheFallbackElsewhere) {
  std::array<Glyph, 150> table{};
  load_font(table);
  const Glyph& a = table['A' - 1];
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.rows[0], 4);   // row 2
  // 17 is 16 + 1: within the width + 2 = 7 columns, where the leftmost is worth 64, it lights
  // columns 3 and 7.
  EXPECT_EQ(a.rows[2], 17);  // row 4
  const Glyph& m = table['M' - 1];
  EXPECT_EQ(m.width, 6);
  EXPECT_EQ(m.rows[1], 99);
  EXPECT_EQ(table[' ' - 1].width, 1);
  for (char ch : {'^', '|', '~', '\t', '`'}) {
    const Glyph& g = table[static_cast<unsigned char>(ch) - 1];
    EXPECT_EQ(g.width, 5) << ch;
    for (int j = 2; j <= 13; ++j) EXPECT_EQ(g.rows[static_cast<std::size_t>(j - 2)], j) << ch;
  }
  // Every row value fits within the glyph's width plus its two leading columns.
  for (const Glyph& g : table)
    for (std::int16_t row : g.rows) EXPECT_LT(row, 1 << (g.width + 2));
}

}  // namespace
}  // namespace kelvanto
