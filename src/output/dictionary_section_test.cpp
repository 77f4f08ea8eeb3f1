/*
 * Pins the exact text of single layout and label lines, including the trailing blanks that pad a
 * label text to its full width.
 */
#include "output/dictionary_section.h"

#include <gtest/gtest.h>

namespace kelvanto {
namespace {

TEST(DictionarySection, LayoutLines) {
  EXPECT_EQ(layout_line(Name("age"), 1, 3), "age              (1-3)");
  EXPECT_EQ(layout_line(Name("x"), 98, 102), "x                (98-102)");
  // A name that fills all 15 characters still has two blanks before the bracket.
  EXPECT_EQ(layout_line(Name("fifteen_chars_x"), 103, 105), "fifteen_chars_x  (103-105)");
  EXPECT_EQ(layout_line(Name("wide"), 1995, 12001), "wide             (1995-12001)");
}

TEST(DictionarySection, LabelLines) {
  EXPECT_EQ(label_line(1, LabelText("male")), "1 male           ");
  EXPECT_EQ(label_line(0, LabelText("none")), "0 none           ");
  EXPECT_EQ(label_line(99999, LabelText("max")), "99999 max            ");
  // Six digits are past the five-digit limit, so three blanks bring the code to nine columns; the
  // ten digits below overrun those nine and are not cut.
  EXPECT_EQ(label_line(123456, LabelText("big")), "   123456 big            ");
  EXPECT_EQ(label_line(2147483647, LabelText("ten digits")), "2147483647 ten digits     ");
}

}  // namespace
}  // namespace kelvanto
