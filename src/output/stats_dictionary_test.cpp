/*
 * Checks the Stata names, the reading of --missing and the dictionary for both formats. Converted
 * runs a small conversion, and its tables then go to stata_names or stats_dictionary;
 * parse_missing_codes needs only a text. The notes are compared word for word, so a change to
 * their wording or order has to be made here too.
 */
#include "output/stats_dictionary.h"

#include <gtest/gtest.h>

#include "testing/conversion_fixture.h"

namespace kelvanto {
namespace {

// A conversion of one data line with a value for each name, its fields settled.
struct Converted {
  // Run in the constructor, so the tables are ready when a test gets the object; labels that a
  // test adds afterwards are still seen, since stats_dictionary reads the tables when it is
  // called.
  Conversion c;
  Converted(const std::vector<std::string>& names, const std::string& data) : c(names, data) { c.run(); }
};

TEST(StataNames, EveryNameIsOneStataTakes) {
  const std::string long_name(15, 'x');
  const struct {
    std::vector<std::string> names;
    // The expected names, in the order of names. Order matters within a case: "a.b" comes first
    // and gets a_b, so "a-b" has to take a_b_2.
    std::vector<std::string> made;
  } cases[] = {
      {{"age", "_x", "Age"}, {"age", "_x", "Age"}},  // Stata tells letter case apart
      {{"1st", "a.b", "a-b", "if", "str12", "str0", "strL"},
       {"v1st", "a_b", "a_b_2", "if_", "str12_", "str0", "strL_"}},
      {{"\xc3\xa7"
        "a",
        "na\xc3\xafve"},
       {"_a", "na_ve"}},                           // a UTF-8 character becomes one "_"
      {{"\x93\x93", "x\xff\xc3"}, {"__", "x__"}},  // so does any other byte
      {{"\xed\xa0\x80"
        "a"},
       {"___a"}},  // a surrogate's bytes are no character: each is one "_"
      {{"a_b", "a-b", "a.b"}, {"a_b", "a_b_2", "a_b_3"}},
  };
  for (const auto& c : cases) {
    // One value for each name, so that the data line fits the variables: three names give "1 1 1
    // ".
    std::string data;
    for (std::size_t k = 0; k < c.names.size(); ++k) data += "1 ";
    Converted converted(c.names, data + "\n");
    const OneBased<std::string> names = stata_names(converted.c.t.tables);
    // Stops the test on a wrong count, as the loop below indexes made by the positions of names.
    ASSERT_EQ(names.size(), static_cast<int>(c.made.size()));
    // names counts from 1, made from 0.
    for (int i = 1; i <= names.size(); ++i) EXPECT_EQ(names[i], c.made[static_cast<std::size_t>(i - 1)]);
  }
}

TEST(MissingCodes, TakesUpToThreeNumbersOnce) {
  const struct {
    const char* text;
    std::vector<double> values;
    // The whole message expected, or empty where the text is to be accepted.
    const char* fault;
  } cases[] = {
      {"-9,-8", {-9, -8}, ""},
      {"99", {99}, ""},
      {"-9,.5,7.25", {-9, 0.5, 7.25}, ""},
      {"-9,-8,-7,-6",
       {},
       "--missing takes at most 3 codes, as PSPP takes three missing values for a variable"},
      {"-9,-9.0", {}, "--missing gives the code -9.0 twice"},
      {"-9,", {}, "--missing takes numbers separated by commas, not -9,"},
      {"a", {}, "--missing takes numbers separated by commas, not a"},
      {"1e3", {}, "--missing takes numbers separated by commas, not 1e3"},
      {"- 9", {}, "--missing takes numbers separated by commas, not - 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<MissingCode> codes;
    EXPECT_EQ(parse_missing_codes(c.text, codes), c.fault);
    // Codes are compared only for accepted texts, since a refused one may leave some behind.
    if (*c.fault != '\0') continue;
    ASSERT_EQ(codes.size(), c.values.size());
    // Exact comparison works because values such as 0.5 and 7.25 have exact doubles.
    for (std::size_t k = 0; k < codes.size(); ++k) EXPECT_EQ(codes[k].value, c.values[k]);
  }
}

TEST(StatsDictionary, HoldsTheFieldsLabelsAndNamesOfTheKeptVariables) {
  Converted converted({"id", "1st", "income"}, "1 5 1234.5\n2 7 12.75\n");
  Conversion& c = converted.c;
  // Code 1 is labelled twice, and only "yes", the first of the two, may reach the dictionary.
  c.label(2, {{-9, "refused"}, {1, "yes"}, {1, "again"}});
  // The same tables go through both formats; only the print format and the names of file and
  // package in the note may differ.
  for (const StatsFormat format : {StatsFormat::sav, StatsFormat::dta}) {
    const StatsDictionary d = stats_dictionary(c.t.tables, format, "doc.txt", "2026-12-22");
    ASSERT_EQ(d.variables.size(), 3u);
    EXPECT_EQ(d.file_label, "kelvanto: doc.txt, 2026-12-22");
    // The last field starts at 4 and is 8 wide, which gives 12.
    EXPECT_EQ(d.line_width, 12);
    const StatsVariable& renamed = d.variables[1];
    EXPECT_EQ(renamed.name, "v1st");
    EXPECT_EQ(renamed.label, "1st");
    EXPECT_EQ(renamed.labels, (std::vector<std::pair<int, std::string>>{{-9, "refused"}, {1, "yes"}}));
    // The two decimals come from 12.75; 1234.5 alone would need one.
    EXPECT_EQ(d.variables[2].print_format, format == StatsFormat::sav ? "F8.2" : "%8.2f");
    EXPECT_EQ(d.variables[2].field_start, 4);
    EXPECT_EQ(d.variables[2].field_width, 8);
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0], std::string(format == StatsFormat::sav ? "the SPSS file" : "the Stata file") +
                              " renames 1 variable (first variable 2 (1st), named v1st): " +
                              (format == StatsFormat::sav ? "PSPP" : "Stata") +
                              " does not take its name; it keeps its own name as its variable label there");
  }
}

// What a format cannot hold is said in one line for each kind, with the count and the
// first place.
TEST(StatsDictionary, SaysWhatTheFormatCannotHold) {
  // 45 digits make the fields wider than the 40 columns an SPSS format shows: 46 columns for b
  // and, with the point and two decimals, 49 for c.
  const std::string wide(45, '7');
  Converted converted({"a", "b", "c"}, "1 " + wide + " " + wide + ".25\n");
  Conversion& c = converted.c;
  // The codes lie at the upper limit and just outside both ends. The lowest int is written as a
  // subtraction because 2147483648 is no int literal.
  c.label(1, {{2147483621, "too high"}, {-2147483647 - 1, "too low"}, {2147483620, "fits"}});
  // Makes a file label of 122 bytes: 10 before the name, 100 for it and 12 for the comma, blank
  // and date.
  const std::string long_document(100, 'd');

  const StatsDictionary dta = stats_dictionary(c.t.tables, StatsFormat::dta, long_document, "2026-12-22");
  EXPECT_EQ(dta.variables[0].labels, (std::vector<std::pair<int, std::string>>{{2147483620, "fits"}}));
  // The Stata format keeps the field's full width, so no note on narrowing is expected among the
  // two below.
  EXPECT_EQ(dta.variables[2].print_format, "%49.2f");
  ASSERT_EQ(dta.notes.size(), 2u);
  EXPECT_EQ(dta.notes[0],
            "the Stata file leaves out 2 value labels whose code Stata cannot hold (first code 2147483621 of "
            "variable 1 (a); Stata's labelled codes run from -2147483647 to 2147483620)");
  EXPECT_EQ(dta.file_label.size(), STATA_FILE_LABEL_BYTES);
  EXPECT_EQ(dta.notes[1],
            "the Stata file's label is cut to 80 bytes, as the format holds no more: " + dta.file_label);

  const StatsDictionary sav = stats_dictionary(c.t.tables, StatsFormat::sav, "doc.txt", "2026-12-22");
  // The limits on codes hold for Stata only, so all three labels stay here.
  EXPECT_EQ(sav.variables[0].labels.size(), 3u);
  EXPECT_EQ(sav.variables[1].print_format, "F40.0");
  EXPECT_EQ(sav.variables[2].print_format, "F40.2");
  // The short document name keeps the label within 64 bytes, which leaves the note on narrowing
  // alone. It counts b and c but describes only b, the first.
  ASSERT_EQ(sav.notes.size(), 1u);
  EXPECT_EQ(
      sav.notes[0],
      "the SPSS file shows 2 variables with a narrower print format than the field (first variable 2 (b), "
      "F40.0 for a field of 46 columns with 0 decimals); the values are stored whole");
}

}  // namespace
}  // namespace kelvanto
