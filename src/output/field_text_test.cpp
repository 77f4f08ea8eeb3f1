#include "output/field_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The fields the layout gives a token (from none to three decimals, a whole-number
// field for none), with their text as append_number_field writes it, where that text
// fits in eight bytes.
struct EightByteField {
  int decimals;
  bool is_integer;
  std::string expected;  // right-justified in eight columns
};

std::vector<EightByteField> eight_byte_fields(const std::string& token) {
  std::vector<EightByteField> fields;
  const std::size_t point = token.find('.');
  const int fraction = point == std::string::npos ? 0 : static_cast<int>(token.size() - point - 1);
  for (int decimals = 0; decimals <= 3; ++decimals) {
    const bool is_integer = decimals == 0;
    if (is_integer ? fraction > 0 : fraction > decimals) continue;  // the layout never gives these
    std::string expected;
    append_number_field(expected, 8, token, is_integer, decimals);
    if (expected.size() <= 8) fields.push_back({decimals, is_integer, expected});
  }
  return fields;
}

TEST(NumberField, EightByteStoreWritesTheSameField) {
  int stored = 0;
  for (const std::string& token : sample_tokens()) {
    for (const auto& [decimals, is_integer, expected] : eight_byte_fields(token)) {
      // The token in a line with room after it, and again at the very end of a line
      // allocated to its exact size (the sanitizer build catches a read beyond it).
      for (bool at_end : {false, true}) {
        const std::string text = at_end ? std::string(20, ' ') + token : token + std::string(20, ' ');
        std::unique_ptr<char[]> line(new char[text.size()]);
        std::memcpy(line.get(), text.data(), text.size());
        const char* start = line.get() + (at_end ? 20 : 0);
        std::string field(12, '#');
        const bool done = put_number_word(field.data() + 12, std::string_view(start, token.size()),
                                          line.get() + text.size(), is_integer, decimals);
        if (!done) {
          EXPECT_EQ(field, std::string(12, '#')) << token;  // nothing written
          continue;
        }
        ++stored;
        EXPECT_EQ(field, "####" + expected) << token << " d" << decimals;
      }
    }
  }
  EXPECT_GT(stored, 1000);  // the common tokens take the fast way
}

// Fields put from the first to the last: the store begins where the text begins and
// puts blanks after it. The bytes after the token are digits, points and minus signs,
// as when a token stands at the end of the text read and old bytes follow it. The
// store for a token that begins with a nonzero digit (after a minus or none) is
// checked on those tokens.
TEST(NumberField, ForwardStoreWritesTheSameFieldAndBlanksAfterIt) {
  int stored = 0, stored_from_digit = 0;
  for (const std::string& token : sample_tokens()) {
    if (token.empty()) continue;  // the scan finds no empty token
    const std::size_t lead = token[0] == '-' ? 1 : 0;
    const bool lead_digit = token.size() > lead && token[lead] >= '1' && token[lead] <= '9';
    const std::size_t point = token.find('.');
    const int int_part =
        point == std::string::npos ? static_cast<int>(token.size()) : static_cast<int>(point);
    for (const auto& [decimals, is_integer, expected] : eight_byte_fields(token)) {
      for (const char* after : {"99999999", "-.5.-.5.", "        "})
        for (bool from_digit : {false, true}) {
          if (from_digit && !lead_digit) continue;
          const std::string text = token + after;
          std::string field(24, '#');
          char* const field_end = field.data() + 12;
          const int length = static_cast<int>(token.size());
          const bool put =
              from_digit ? put_digits_forward(field_end, text.data(), length, int_part, is_integer, decimals)
                         : put_number_forward(field_end, text.data(), length, int_part, is_integer, decimals);
          if (!put) {
            EXPECT_EQ(field, std::string(24, '#')) << token;  // nothing written
            continue;
          }
          ++(from_digit ? stored_from_digit : stored);
          // The text right-justified at field_end; what the store covers before it is left,
          // after it are blanks.
          const std::string written = field.substr(0, 12);
          const std::size_t text_begin = written.find_first_not_of('#');
          const std::string expected_text = expected.substr(expected.find_first_not_of(' '));
          ASSERT_NE(text_begin, std::string::npos) << token;
          EXPECT_EQ(written.substr(text_begin), expected_text) << token << " d" << decimals;
          EXPECT_EQ(field.substr(12, text_begin + 8 - 12), std::string(text_begin + 8 - 12, ' ')) << token;
          EXPECT_EQ(field.substr(text_begin + 8), std::string(24 - text_begin - 8, '#')) << token;
        }
    }
  }
  EXPECT_GT(stored, 1000);  // the common tokens take the fast way
  EXPECT_GT(stored_from_digit, 500);
}

TEST(NumberField, MissingIsABlankFieldOfTheFullWidth) {
  std::string line = "ab";
  append_blank_field(line, 4);
  EXPECT_EQ(line, "ab    ");
}

}  // namespace
}  // namespace kelvanto
