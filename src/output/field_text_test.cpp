#include "output/field_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/conversion_rules.h"
#include "output/token_masks.h"
#include "testing/value_reference.h"

namespace kelvanto {
namespace {

struct FieldCase {
  std::string token;
  int width;
  bool is_integer;
  int decimals;
  std::string field;
};

TEST(NumberField, WrittenFromTheTokensOwnDigits) {
  const std::vector<FieldCase> cases = {
      // Whole-number fields.
      {"", 2, true, 0, " 0"},
      {"-5", 3, true, 0, " -5"},
      {"7.", 3, true, 0, "  7"},
      {"-7.", 3, true, 0, " -7"},
      {"007", 4, true, 0, "   7"},
      {"-0", 3, true, 0, "  0"},
      {"-", 2, true, 0, " 0"},
      {".", 2, true, 0, " 0"},
      {"3000000000", 11, true, 0, " 3000000000"},
      {"-123456789012345678", 20, true, 0, " -123456789012345678"},
      // Fixed-point fields.
      {"", 8, false, 2, "     .00"},
      {"0.5", 4, false, 2, " .50"},
      {"-0.5", 5, false, 2, " -.50"},
      {"-.5", 5, false, 3, "-.500"},
      {"0", 4, false, 2, " .00"},
      {"-0.00", 6, false, 2, "   .00"},
      {"-.", 4, false, 2, " .00"},
      {".", 3, false, 1, " .0"},
      {"800", 8, false, 2, "  800.00"},
      {"1234.5", 8, false, 2, " 1234.50"},
      {"12.75", 8, false, 2, "   12.75"},
      {"0012.750", 8, false, 3, "  12.750"},
      {"12345678901234567.25", 21, false, 2, " 12345678901234567.25"},
      {".5", 14, false, 12, " .500000000000"},
  };
  for (const FieldCase& c : cases) {
    std::string line = "#";
    append_number_field(line, c.width, c.token, c.is_integer, c.decimals);
    EXPECT_EQ(line, "#" + c.field) << c.token << " w" << c.width << " d" << c.decimals;
  }
}

// Every token of up to five characters over a small alphabet, and a few longer ones.
std::vector<std::string> sample_tokens() {
  std::vector<std::string> tokens = {"",         "12345678", "-1234567",  "1234567.", "123456.7",
                                     ".1234567", "0.123456", "123456789", "0.1234567"};
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> next;
    for (const std::string& stem : level)
      for (char ch : std::string("-0159.")) {
        const std::string token = stem + ch;
        // A token is an optional leading minus, then digits with at most one point.
        if (ch == '-' && !stem.empty()) continue;
        if (ch == '.' && token.find('.') != token.size() - 1) continue;
        next.push_back(token);
      }
    tokens.insert(tokens.end(), next.begin(), next.end());
    level = next;
  }
  return tokens;
}

// The masks of the first 64 bytes of text, as the passes classify them.
ValueBits bits_of(const std::string& text) {
  const ClassMasks m = reference_masks(text)[0];
  return {m.digits, m.zeros, m.points, m.minus, m.carets};
}

// The word-wide store, with own as the masks find it for the token at the start of a
// line, writes the text the rules give (field_text), right-justified at the field's
// end, and only blanks after it up to eight bytes from its start; where it declines it
// writes nothing. It declines no token whose text the masks call its own and that fits
// within eight columns of a field of the layout's. The bytes after the token are those
// that may follow one: a separator, a caret, a minus, or a point after a token with one.
TEST(NumberField, WordStoreWritesTheRulesText) {
  for (const std::string& token : sample_tokens()) {
    if (token.empty()) continue;  // the scan finds no empty token
    const TokenShape shape = token_shape(token);
    for (const char* after : {"        ", "-.5.-.5.", "^9999999", ",9999999", ".9999999"}) {
      if (after[0] == '.' && token.find('.') == std::string::npos) continue;  // that would go on with it
      const std::string text = token + after;
      const OwnLeads own = own_leads(bits_of(text));
      for (int decimals = 0; decimals <= 3; ++decimals) {
        const bool is_integer = decimals == 0;
        for (int width = 1; width <= 9; ++width) {
          if (!token_fits(shape, width, decimals)) continue;  // the layout never gives these
          const bool own_text = ((is_integer ? own.whole : own.fixed) & 1) != 0;
          const FieldText rules = field_text(token, is_integer, decimals);
          const std::string expected(rules.length(), '?');
          std::string rules_text = expected;
          rules.put(rules_text.data());
          std::string field(24, '#');
          char* const field_end = field.data() + 12;
          const bool put = put_field_word(field_end, text.data(), shape.length, shape.int_part, is_integer,
                                          width, decimals, own_text);
          SCOPED_TRACE(token + after + " width " + std::to_string(width) + " d" + std::to_string(decimals));
          if (!put) {
            EXPECT_EQ(field, std::string(24, '#'));  // nothing written
            EXPECT_FALSE(own_text &&
                         std::min(width, 8) >= (is_integer ? shape.length : shape.int_part + decimals + 1));
            continue;
          }
          const std::size_t text_begin = 12 - rules_text.size();
          EXPECT_EQ(field.substr(0, text_begin), std::string(text_begin, '#'));
          EXPECT_EQ(field.substr(text_begin, rules_text.size()), rules_text);
          EXPECT_EQ(field.substr(12, text_begin + 8 - 12), std::string(text_begin + 8 - 12, ' '));
          EXPECT_EQ(field.substr(text_begin + 8), std::string(24 - text_begin - 8, '#'));
        }
      }
    }
  }
}

TEST(NumberField, MissingIsABlankFieldOfTheFullWidth) {
  std::string line = "ab";
  append_blank_field(line, 4);
  EXPECT_EQ(line, "ab    ");
}

}  // namespace
}  // namespace kelvanto
