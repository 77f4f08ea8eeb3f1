#include "output/token_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/conversion_rules.h"
#include "testing/value_reference.h"

namespace kelvanto {
namespace {

ValueBits bits_of(const std::string& text) {
  const ClassMasks m = reference_masks(text)[0];
  return {m.digits, m.zeros, m.points, m.minus, m.carets};
}

// A mask as the header's tables show it: byte order, "1" for a set bit.
std::string shown(std::uint64_t mask, std::size_t bytes) {
  std::string text;
  for (std::size_t k = 0; k < bytes; ++k) text += ((mask >> k) & 1) != 0 ? '1' : '.';
  return text;
}

// The header's tables of its sample line are what the operations give.
TEST(TokenMasks, TheSampleLineOfTheTables) {
  const std::string line = "7 -12.5.3^ 0.25x";
  const std::size_t n = line.size();
  const ValueBits b = bits_of(line);
  EXPECT_EQ(shown(rest_bytes(b), n), "1..111111..1111.");
  EXPECT_EQ(shown(token_bytes(b), n), "1.1111111..1111.");
  EXPECT_EQ(shown(after_token(token_bytes(b)), n), ".1.1111111..1111");
  EXPECT_EQ(shown(second_points(b.digits, b.points), n), ".......1........");
  const ValueMarks marks = value_marks(b);
  EXPECT_EQ(shown(marks.starts, n), "1.1....1.1.1....");
  EXPECT_EQ(shown(marks.ends, n), ".1.....1.11....1");
  EXPECT_EQ(shown(digit_leads(b), n), "1.111.1.1....11.");
  EXPECT_EQ(shown(own_leads(b).whole, n), "1.111.1.1..1.11.");
  EXPECT_EQ(shown(own_leads(b).fixed, n), "1.1111111..1111.");
  EXPECT_EQ(shown(first_starts(marks.starts, 2), n), "1.1.............");
  std::uint64_t starts = marks.starts, ends = marks.ends;
  std::vector<std::vector<int>> values;
  while (starts != 0) {
    const PairedValue v = take_paired_value(starts, ends, b.points);
    values.push_back({v.first, v.length, v.int_part});
  }
  EXPECT_EQ(values, (std::vector<std::vector<int>>{{0, 1, 1}, {2, 5, 3}, {7, 2, 0}, {9, 1, 1}, {11, 4, 1}}));
}

// The table of marks_reached, and its carry from one word into the next: a run of
// blanks from a comma at bit 63 reaches the comma after it in the next word.
TEST(TokenMasks, MarksReachedOverOtherBytes) {
  const std::uint64_t blanks = 0b00011010, commas = 0b10100101;  // ", ,  ,x," from bit 0
  EXPECT_EQ(shown(marks_reached(blanks, commas).marks, 8), "..1..1..");
  EXPECT_EQ(marks_reached(blanks, commas).carry, 0u);
  const ReachedMarks first = marks_reached(0, std::uint64_t{1} << 63);
  EXPECT_EQ(first.carry, 1u);
  EXPECT_EQ(shown(marks_reached(0b011, 0b100, first.carry).marks, 3), "..1");
  const ReachedMarks across = marks_reached(~std::uint64_t{0} << 61, std::uint64_t{1} << 60);
  EXPECT_EQ(across.carry, 1u);  // blanks from bit 61 to 63 after the comma at 60
  EXPECT_EQ(marks_reached(0, 0b1, across.carry).marks, 1u);
}

// On lines shorter than the masks the paired starts and ends are the values that the
// rule finds one after another, with their shapes, and the own-text leads say at each
// token's start whether its field text is its own characters.
TEST(TokenMasks, PairedStartsAndEndsAreTheValuesOfTheRule) {
  std::mt19937 rng(5);
  const std::string alphabet = "0123456789.-^ x0.-";
  std::vector<std::string> lines = {
      "", "^", ".", "-", "-.", "1.2.3.4", "--5-", "..5..", "-0 -0.5 0.00 -.5 -.05"};
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const std::size_t length = rng() % 63;
    while (line.size() < length) line += alphabet[rng() % alphabet.size()];
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const ValueBits b = bits_of(line);
    const ValueMarks marks = value_marks(b);
    const OwnLeads own = own_leads(b);
    std::uint64_t starts = marks.starts, ends = marks.ends;
    std::size_t at = 0;
    for (LineValue value = next_value(line, at); value.found; value = next_value(line, at)) {
      ASSERT_NE(starts, 0u);
      const PairedValue paired = take_paired_value(starts, ends, b.points);
      EXPECT_EQ(static_cast<std::size_t>(paired.first), value.begin);
      EXPECT_EQ(static_cast<std::size_t>(paired.first + paired.length), value.end);
      EXPECT_EQ(((b.carets >> paired.first) & 1) != 0, value.missing);
      if (!value.missing && value.shape.length > 1) {
        EXPECT_EQ(paired.int_part, value.shape.int_part);
      }
      if (!value.missing) {
        // The lead says whether the token's whole-number text is its own characters
        // before its point, and never says so of a fixed-point text that is not its own
        // characters (less a zero that no digit follows) with zeros after them.
        const std::string token = line.substr(value.begin, value.end - value.begin);
        const auto text_of = [&](bool is_integer, int decimals) {
          const FieldText text = field_text(token, is_integer, decimals);
          std::string written(text.length(), '#');
          text.put(written.data());
          return written;
        };
        const std::string own_part = token.substr(0, static_cast<std::size_t>(paired.int_part));
        EXPECT_EQ(((own.whole >> paired.first) & 1) != 0, text_of(true, 0) == own_part) << token;
        const bool lone_zero = token[0] == '0' && (token.size() == 1 || token[1] == '.');
        const std::string own_text = lone_zero ? token.substr(1) : token;
        if (((own.fixed >> paired.first) & 1) != 0) {
          EXPECT_EQ(text_of(false, std::max(value.shape.decimals, 1)).rfind(own_text, 0), 0u) << token;
        }
      }
      at = value.end;
    }
    EXPECT_EQ(starts, 0u);
  }
}

}  // namespace
}  // namespace kelvanto
