#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvanto {
namespace {

// The character at the start of each text, or none (length 0).
TEST(Utf8, ReadsTheCharacterAtTheStartOfATextOrNone) {
  const struct {
    std::string text;
    char32_t code;
    std::size_t length;
  } cases[] = {
      // One byte to four, at the ends of each length's range.
      {std::string(1, '\0'), 0x00, 1},
      {"A", 0x41, 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xC3\xA9", 0xE9, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Only the first character is read.
      {"\xC3\xA9\xC3\xA9", 0xE9, 2},
      {"ab", 0x61, 1},
      // Longer forms than needed.
      {"\xC0\x80", 0, 0},
      {"\xC1\x81", 0, 0},
      {"\xE0\x80\x80", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x80\x80\x80", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      // Surrogates, and codes above U+10FFFF.
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      // Cut short by the end of the text, or by a byte that does not continue it.
      {"\xC3", 0, 0},
      {"\xE2\x82", 0, 0},
      {"\xF0\x9F\x98", 0, 0},
      {"\xC3"
       "A",
       0, 0},
      {"\xE2\x82"
       "A",
       0, 0},
      {"\xE2\xC3\xA9", 0, 0},
      // Continuation bytes where a character should begin.
      {"\x80", 0, 0},
      {"\xBF", 0, 0},
      {"\x80\x80\x80\x80", 0, 0},
  };
  for (const auto& c : cases) {
    const auto read = utf8_character(c.text, 0);
    const std::size_t length = read ? read->length : 0;
    EXPECT_EQ(length, c.length) << testing::PrintToString(c.text);
    if (read) {
      EXPECT_EQ(read->code, c.code) << testing::PrintToString(c.text);
    }
  }
}

// A character is read where it begins, and the text's end cuts it short there too.
TEST(Utf8, ReadsAtAnyPlaceOfTheText) {
  const std::string text = "a\xC3\xA9\xE2\x82";
  EXPECT_EQ(utf8_character(text, 1), (Utf8Character{0xE9, 2}));
  EXPECT_EQ(utf8_character(text, 2), std::nullopt);
  EXPECT_EQ(utf8_character(text, 3), std::nullopt);
}

// A cut keeps whole characters: it moves back to the start of the one it would split.
TEST(Utf8, ACutSplitsNoCharacter) {
  const struct {
    std::string text;
    std::size_t bytes, cut;
  } cases[] = {
      {"caf\xC3\xA9", 5, 5},   {"caf\xC3\xA9", 4, 3},   {"caf\xC3\xA9", 3, 3},       {"ab", 9, 2},
      {"\xE2\x82\xAC!", 2, 0}, {"\xE2\x82\xAC!", 3, 3}, {"a\xF0\x9F\x98\x80", 4, 1}, {"", 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_cut(c.text, c.bytes), c.cut) << testing::PrintToString(c.text) << " at " << c.bytes;
}

}  // namespace
}  // namespace kelvanto
