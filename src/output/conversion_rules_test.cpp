/*
 * Checks the conversion rules against tables of small cases, from cutting a line into tokens to
 * writing a value's text. values_of drives next_value over a line the way a reader would, starting
 * each search at the previous value's end. The shape, width and fit tests build on token_shape,
 * and two of the tests reach a result by a second route as well: a token's shape through the line
 * scan, and a field's width through maxima settled only at the end.
 */
#include "output/conversion_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvanto {
namespace {

// The values of a line, one after another, each as its token's text or "^".
std::vector<std::string> values_of(const std::string& line) {
  std::vector<std::string> values;
  std::size_t at = 0;
  // The scan keeps no state of its own: the loop must hand each value's end back as the next
  // start, and it stops at the first result that is not found.
  for (LineValue value = next_value(line, at); value.found; value = next_value(line, at)) {
    // An end that did not pass the start would make this loop find the same value forever.
    EXPECT_GT(value.end, at) << line;  // every value moves the scan on
    values.push_back(value.missing ? "^" : line.substr(value.begin, value.end - value.begin));
    at = value.end;
  }
  return values;
}

TEST(ConversionRules, TokensOfALine) {
  struct LineCase {
    std::string line;
    std::vector<std::string> values;
  };
  // The cases include lone points and minuses, which are tokens too, and bytes above 127, which
  // only separate. An empty line and one of separators alone give no values.
  for (const LineCase& c : std::vector<LineCase>{
           {"12,5;7", {"12", "5", "7"}},
           {"12-5", {"12", "-5"}},
           {"1.2.3", {"1.2", ".3"}},
           {"5.-3", {"5.", "-3"}},
           {"x=3 y=4", {"3", "4"}},
           {"+5", {"5"}},
           {"^ 4", {"^", "4"}},
           {"^4", {"^", "4"}},
           {"12^", {"12", "^"}},
           {"^^", {"^", "^"}},
           {". -- -.", {".", "-", "-", "-."}},
           {"..5..", {".", ".5", ".", "."}},
           {"\t007\xff-0.50\x80", {"007", "-0.50"}},
           {"", {}},
           {" , ;", {}},
       })
    EXPECT_EQ(values_of(c.line), c.values) << c.line;
}

TEST(ConversionRules, ShapeOfAToken) {
  struct ShapeCase {
    std::string token;
    int length, int_part, decimals;
  };
  // The minus counts as a character of the integer part, even with no digit after it: "-.25" has
  // length 4, integer part 1 and 2 decimals.
  for (const ShapeCase& c : std::vector<ShapeCase>{
           {"25", 2, 2, 0},
           {"-3.75", 5, 2, 2},
           {".5", 2, 0, 1},
           {"7.", 2, 1, 0},
           {".", 1, 0, 0},
           {"-", 1, 1, 0},
           {"-.", 2, 1, 0},
           {"-.25", 4, 1, 2},
       }) {
    const TokenShape shape = token_shape(c.token);
    EXPECT_EQ(shape.length, c.length) << c.token;
    EXPECT_EQ(shape.int_part, c.int_part) << c.token;
    EXPECT_EQ(shape.decimals, c.decimals) << c.token;
    // The scan gives a token the same shape as its text alone.
    const LineValue value = next_value(" " + c.token + " ", 0);
    // The value holds offsets and counts, not views, so it can be read after the temporary line is
    // gone.
    EXPECT_EQ(value.shape.length, c.length) << c.token;
    EXPECT_EQ(value.shape.int_part, c.int_part) << c.token;
    EXPECT_EQ(value.shape.decimals, c.decimals) << c.token;
  }
}

TEST(ConversionRules, TokensWidenTheirField) {
  struct WidenCase {
    std::vector<std::string> tokens;
    int width, decimals;
  };
  // The pair 123 and 4.25 stands in both orders because the width must not depend on which token
  // came first. With no tokens the maxima stay 0.
  for (const WidenCase& c : std::vector<WidenCase>{
           {{"25", "7", "31"}, 2, 0},
           {{"123", "4.25"}, 6, 2},
           {{"4.25", "123"}, 6, 2},
           {{"1234.5", "800", "12.75"}, 7, 2},
           {{"-5"}, 2, 0},
           {{"."}, 1, 0},
           {{".5", "-12"}, 5, 1},
           {{}, 0, 0},
       }) {
    FieldMaxima maxima;
    for (const std::string& token : c.tokens) widen(maxima, token_shape(token));
    EXPECT_EQ(maxima.width, c.width) << c.tokens.size();
    EXPECT_EQ(maxima.decimals, c.decimals) << c.tokens.size();
    // Gathered apart and settled at the end, the width is the same.
    FieldMaxima apart;
    // The plain maxima are taken here without settling in between. For 123 and 4.25 they are 4, 3
    // and 2, and settled_width then gives max(4, 3 + 2 + 1) = 6.
    for (const std::string& token : c.tokens) {
      const TokenShape shape = token_shape(token);
      apart.width = std::max(apart.width, shape.length);
      apart.int_part = std::max(apart.int_part, shape.int_part);
      apart.decimals = std::max(apart.decimals, shape.decimals);
    }
    EXPECT_EQ(settled_width(apart.width, apart.int_part, apart.decimals), c.width);
  }
}

TEST(ConversionRules, WhetherATokenFitsItsField) {
  struct FitCase {
    std::string token;
    int width, decimals;
    bool fits;
  };
  // The cases lie on both sides of the limit: with width 8 and 2 decimals, five integer characters
  // need 5 + 2 + 1 = 8 columns and fit, six need 9 and do not. A minus takes a column as well, so
  // "-123" fails in width 6 where "123" fits.
  for (const FitCase& c : std::vector<FitCase>{
           {"25", 3, 0, true},
           {"-5", 3, 0, true},
           {"7.", 3, 0, true},
           {"123", 3, 0, true},
           {"1234", 3, 0, false},
           {".5", 3, 0, false},
           {".", 1, 0, true},
           {"4.25", 6, 2, true},
           {"123", 6, 2, true},
           {"123.", 6, 2, true},
           {"-12.5", 6, 2, true},
           {"1234", 6, 2, false},  // 4 + 2 + 1 columns
           {"-123", 6, 2, false},
           {"1.125", 6, 2, false},
           {"1234.5", 8, 2, true},
           {"12345.5", 8, 2, true},
           {"123456.5", 8, 2, false},
       }) {
    EXPECT_EQ(token_fits(token_shape(c.token), c.width, c.decimals), c.fits)
        << c.token << " w" << c.width << " d" << c.decimals;
  }
}

TEST(ConversionRules, TextOfAValueInItsField) {
  struct TextCase {
    std::string token;
    bool is_integer;
    int decimals;
    std::string text;
  };
  // An empty token is written as zero in both kinds of field. "-0.01" keeps its minus because the
  // 1 lies within the two places.
  for (const TextCase& c : std::vector<TextCase>{
           {"25", true, 0, "25"},
           {"-5", true, 0, "-5"},
           {"7.", true, 0, "7"},
           {"007", true, 0, "7"},
           {"-0", true, 0, "0"},
           {".5", true, 0, "0"},
           {"-.5", true, 0, "0"},
           {"", true, 0, "0"},
           {"1234.5", false, 2, "1234.50"},
           {"800", false, 2, "800.00"},
           {".5", false, 2, ".50"},
           {"-0.5", false, 2, "-.50"},
           {"0", false, 2, ".00"},
           {"-0.00", false, 2, ".00"},
           {"-0.01", false, 2, "-.01"},
           {"", false, 2, ".00"},
           {"0012.750", false, 3, "12.750"},
       }) {
    const FieldText text = field_text(c.token, c.is_integer, c.decimals);
    // The filler shows up in the comparison if put writes fewer characters than length() counts.
    std::string written(text.length(), '#');
    text.put(written.data());
    EXPECT_EQ(written, c.text) << c.token << " d" << c.decimals;
  }
}

}  // namespace
}  // namespace kelvanto
