#include "output/field_text.h"

#include <gtest/gtest.h>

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

TEST(NumberField, MissingIsABlankFieldOfTheFullWidth) {
  std::string line = "ab";
  append_blank_field(line, 4);
  EXPECT_EQ(line, "ab    ");
}

}  // namespace
}  // namespace kelvanto
