#include "output/field_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

}  // namespace
}  // namespace kelvanto
