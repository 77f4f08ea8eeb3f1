/*
 * Checks whole conversions by comparing the complete output, dictionary and data lines together,
 * with the expected lines. A change to how columns are laid out therefore shows up here as well as
 * one to how values are written.
 */
#include "output/data_writer.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "testing/conversion_fixture.h"

namespace kelvanto {
namespace {

TEST(DataWriter, ShortLinesMissingValuesAndSigns) {
  Conversion c({"a", "b", "c"}, "1 2.50 -5\n3\n^ ^ ^\n7. .5 12\n-0 -0.5 -0\n");
  // b: "-0.5" has 2 characters before the point, so its field is 2 + 1 + 2 + 1 wide.
  // Values a line does not hold are missing: their fields are blank.
  EXPECT_EQ(c.run(), crlf_lines({"a                (1-3)", "b                (4-9)",
                                 "c                (10-12)", "begin data", "  1  2.50 -5", "  3         ",
                                 std::string(12, ' '), "  7   .50 12", "  0  -.50  0"}));
  EXPECT_EQ(c.t.tables.format_text, "(i3,f6.2,i3)");
  EXPECT_EQ(c.t.events.steps, 5 /* census */ + 3 + 3 + 3 /* layout, section, kinds */ + 5 /* data */);
}

// With no cases the width of a stays 0, so the question about variables without data is asked. The
// scripted y drops a, and even its layout line is gone.
TEST(DataWriter, NoCasesEndsWithBeginData) {
  Conversion c({"a"}, "", {"y"});
  EXPECT_EQ(c.run(), crlf_lines({"begin data"}));
}

TEST(DataWriter, EveryDigitOfTheDataLineKept) {
  // The values pass the range of a 32-bit integer and the digits a double can hold, so converting
  // them to numbers on the way would change the output. Leading zeros count in the width: the
  // minus and 18 digits of the second long value make 19 characters and a field of 20, though only
  // -1 is written.
  Conversion c({"big", "long", "fine"},
               "3000000000 123456789012345678 12345678901234567.25\n"
               "-2147483649 -000000000000000001 0.1\n");
  EXPECT_EQ(c.run(),
            crlf_lines({"big              (1-12)", "long             (13-32)", "fine             (33-53)",
                        "begin data", "  3000000000  123456789012345678 12345678901234567.25",
                        " -2147483649                  -1                  .10"}));
}

TEST(DataWriter, AFailedWriteIsFatal) {
  Conversion c({"a"}, "1\n2\n3\n");
  c.t.files.output_limit = 30;
  c.t.session.output = c.t.files.open_output("out.dat");
  EXPECT_THROW(c.run(), FatalError);
}

}  // namespace
}  // namespace kelvanto
