#include "output/field_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace kelvanto {
namespace {

// Every number the data writer writes reads back as the double a full conversion of
// its text gives.
TEST(FieldValue, ReadsTheNearestDoubleOfTheWrittenNumber) {
  const char* texts[] = {"  1",
                         " -5",
                         "   .50",
                         "  -.50",
                         " .00",
                         " 1234.50",
                         "  800.00",
                         " 0.1",
                         " 9007199254740993",
                         " 123456789012345",
                         " 1234567890123456.7",
                         " -0.000000000000000000000001234",
                         " 99999999999999999999999"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const FieldValue value = field_value(text);
    EXPECT_FALSE(value.missing);
    EXPECT_EQ(value.value, std::strtod(text, nullptr));
  }
}

TEST(FieldValue, BlanksAreMissingAndLongNumbersAreKnown) {
  EXPECT_TRUE(field_value("    ").missing);
  EXPECT_TRUE(field_value("").missing);
  const struct {
    const char* text;
    bool beyond;
  } cases[] = {{"  0", false},
               {" 123456789012345", false},
               {" 1000000000000000000000", false},
               {" -.000000000000000000500", false},
               {" 1234567.8901234567", true},
               {" 100000000000000001", true},
               {" .1000000000000001", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(field_value(c.text).beyond_exact_digits, c.beyond);
  }
}

// A number beyond every double is infinite; one too small for any double but 0 is no
// number, so that neither is taken for a value.
TEST(FieldValue, NumbersNoDoubleHoldsAreNoFiniteValue) {
  const std::string huge = " 1" + std::string(400, '0');
  EXPECT_EQ(field_value(huge).value, HUGE_VAL);
  EXPECT_EQ(field_value(" -" + huge.substr(1)).value, -HUGE_VAL);
  EXPECT_TRUE(std::isnan(field_value(" ." + std::string(400, '0') + "1").value));
}

// The fast reading of a field gives field_value's result bit for bit, the sign of a
// zero included; the field lies after bytes that are not blanks, which it must not read
// as its own.
void expect_same_as_the_rule(const std::string& field, int decimals) {
  SCOPED_TRACE("field \"" + field + "\", decimals " + std::to_string(decimals));
  const std::string before(FIELD_READ_BEFORE, '7');
  const std::string line = before + field + "\r\n";
  const std::string_view in_line(line.data() + before.size(), field.size());
  const FieldValue fast = fixed_field_value(in_line, decimals);
  const FieldValue rule = field_value(field);
  EXPECT_EQ(fast.missing, rule.missing);
  EXPECT_EQ(fast.beyond_exact_digits, rule.beyond_exact_digits);
  if (std::isnan(rule.value))
    EXPECT_TRUE(std::isnan(fast.value));
  else
    EXPECT_EQ(std::memcmp(&fast.value, &rule.value, sizeof(double)), 0) << fast.value << " " << rule.value;
}

TEST(FieldValue, TheFastReadingIsTheRuleForEveryKindOfField) {
  const struct {
    const char* field;
    int decimals;
  } cases[] = {
      // as the data writer writes them
      {"     1", 0},
      {"    -5", 0},
      {"     0", 0},
      {"   .25", 2},
      {"  -.75", 2},
      {"  -.800", 3},
      {"   .000", 3},
      {"  -.00", 2},
      {"   -0", 0},
      {"  2.8", 1},
      {"-852.000", 3},
      {"9", 0},
      {"123456789012345", 0},
      {".123456789012345", 15},
      {"-12345678.1234567", 7},
      {"  999999999999999", 0},
      {" 0.1", 1},
      {"1234567.8", 1},
      {"       ", 0},
      {"", 0},
      {"                ", 2},
      // 16 digits, more than the fast reading takes
      {"1234567890123456", 0},
      {"12345678.12345678", 8},
      {"9007199254740993", 0},
      // wider than 16 bytes
      {"    123456.1234567", 7},
      {"                  -3", 0},
      // other shapes, which the rule reads as strtod does
      {"  2.80", 1},
      {"  2.8", 2},
      {"   28", 1},
      {" 2.", 0},
      {"  .5", 0},
      {" - 5", 0},
      {"  5-", 0},
      {"  -", 0},
      {" -.", 1},
      {"--5", 0},
      {" 5 ", 0},
      {"1 2", 0},
      {"  1e5", 0},
      {"  +5", 0},
      {"  ^", 0},
      {" 1.2.3", 1},
      {"  \xe9", 0},
      {"\t5", 0},
      {" 3.25", 15},
      {".5", 1},
      {".", 0},
  };
  for (const auto& c : cases) expect_same_as_the_rule(c.field, c.decimals);
}

// Fields drawn at random as the data writer makes them, and some with a byte changed.
TEST(FieldValue, TheFastReadingIsTheRuleForRandomFields) {
  std::mt19937_64 random(26);
  const char bytes[] = "0123456789 -.0123456789";
  for (int round = 0; round < 200000; ++round) {
    const int decimals = static_cast<int>(random() % 8);
    const int int_digits = static_cast<int>(random() % 12);
    std::string number;
    for (int k = 0; k < int_digits; ++k) number += static_cast<char>('0' + random() % 10);
    if (decimals > 0) {
      number += '.';
      for (int k = 0; k < decimals; ++k) number += static_cast<char>('0' + random() % 10);
    }
    if (number.empty() && random() % 4 != 0) number = "0";
    if (!number.empty() && random() % 3 == 0) number = "-" + number;
    const std::size_t width = number.size() + random() % 6;
    std::string field = std::string(width - number.size(), ' ') + number;
    if (random() % 8 == 0 && !field.empty())
      field[random() % field.size()] = bytes[random() % (sizeof bytes - 1)];
    expect_same_as_the_rule(field, decimals);
  }
}

}  // namespace
}  // namespace kelvanto
