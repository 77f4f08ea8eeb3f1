#include "output/syntax_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "testing/conversion_fixture.h"

namespace kelvanto {
namespace {

std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines from the one that begins with first to the one that ends the command.
std::vector<std::string> command(const std::vector<std::string>& lines, const std::string& first) {
  auto start =
      std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(first); });
  if (start == lines.end()) return {};
  auto end = std::find_if(start, lines.end(), [](const std::string& l) { return l.ends_with("."); });
  return {start, end == lines.end() ? end : end + 1};
}

const SyntaxFacts facts{"/data/out.dat", "survey.txt", "2026-12-22"};

TEST(SyntaxFile, QuotedStrings) {
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"male", "'male'"},
      {"", "''"},
      {"it's", "'it''s'"},
      {"''", "''''''"},
      {"say \"no\"", "'say \"no\"'"},
      {"/data/o'brien's.dat", "'/data/o''brien''s.dat'"},
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "'Gr\xc3\xb6\xc3\x9f"
       "e'"},  // UTF-8 as it is
      // A line break or a tab cannot stand in a quoted string: the bytes in hexadecimal.
      {"a\tb", "X'610962'"},
      {"new\nline's", "X'6E65770A6C696E652773'"},
  };
  for (const auto& c : cases) EXPECT_EQ(syntax_string(c.text), c.quoted) << c.text;
}

// The syntax of a real conversion: the columns and decimals of every field as the
// dictionary and the format text give them, SKIP landing on the first data line, the
// labels quoted, blank fields missing whatever the session's setting was.
TEST(SyntaxFile, ReadsTheConversionItDescribes) {
  Conversion c({"id", "sex", "income", "change"}, "1 1 1200.5 -3.25\n2 2 ^ 7\n3 1 12.75\n");
  c.label(2, {{-9, "refused"}, {1, "male"}, {2, "it's hers"}});
  c.label(4, {{0, "none"}});
  const std::vector<std::string> output = output_lines(c.run());
  EXPECT_EQ(c.t.tables.format_text, "(i2,i2,f8.2,f6.2)");
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  const std::vector<std::string>& lines = syntax.lines;
  EXPECT_TRUE(syntax.notes.empty());

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "* PSPP syntax written by kelvanto on 2026-12-22: reads the conversion of survey.txt.");
  const std::vector<std::string> data_list = command(lines, "DATA LIST");
  ASSERT_EQ(data_list.size(), 5u);
  const auto skip = std::find(output.begin(), output.end(), "begin data") - output.begin() + 1;
  EXPECT_EQ(data_list[0], "DATA LIST FILE='/data/out.dat' FIXED RECORDS=1 SKIP=" + std::to_string(skip));
  EXPECT_EQ(output[static_cast<std::size_t>(skip)], " 1 1 1200.50 -3.25");
  EXPECT_EQ(data_list[1], "  /id 1-2 (0)");
  EXPECT_EQ(data_list[2], "   sex 3-4 (0)");
  EXPECT_EQ(data_list[3], "   income 5-12 (2)");
  EXPECT_EQ(data_list[4], "   change 13-18 (2).");
  EXPECT_EQ(output[0], "id               (1-2)");
  EXPECT_EQ(output[7], "income           (5-12)");

  EXPECT_EQ(command(lines, "VALUE LABELS"),
            (std::vector<std::string>{"VALUE LABELS", "  /sex", "    -9 'refused'", "    1 'male'",
                                      "    2 'it''s hers'", "  /change", "    0 'none'."}));
  EXPECT_TRUE(command(lines, "VARIABLE LABELS").empty());

  // The setting is changed only while the data are read.
  const auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_LT(at("PRESERVE."), at("SET BLANKS=SYSMIS."));
  EXPECT_LT(at("SET BLANKS=SYSMIS."), at(data_list[0]));
  EXPECT_LT(at(data_list[0]), at("EXECUTE."));
  EXPECT_EQ(at("EXECUTE.") + 1, at("RESTORE."));
  EXPECT_EQ(lines.back(), "RESTORE.");
}

// A variable dropped for want of data has no field, no labels and no line; SKIP counts
// the dictionary as written.
TEST(SyntaxFile, DroppedVariablesAndSkip) {
  Conversion c({"a", "empty", "b"}, "1 ^ 25\n2 ^ 3\n", {"y"});
  c.label(2, {{1, "one"}, {2, "two"}});
  c.label(3, {{3, "three"}});
  const std::vector<std::string> output = output_lines(c.run());
  ASSERT_TRUE(c.t.tables.is_dropped[2]);
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  const std::vector<std::string> data_list = command(syntax.lines, "DATA LIST");
  ASSERT_EQ(output.size(), 8u);  // two layout lines, a label block of three, begin data, two cases
  EXPECT_EQ(data_list, (std::vector<std::string>{"DATA LIST FILE='/data/out.dat' FIXED RECORDS=1 SKIP=6",
                                                 "  /a 1-2 (0)", "   b 3-5 (0)."}));
  EXPECT_EQ(command(syntax.lines, "VALUE LABELS"),
            (std::vector<std::string>{"VALUE LABELS", "  /b", "    3 'three'."}));
}

TEST(SyntaxFile, NamesPsppDoesNotTakeAreChangedAndSaidSo) {
  const struct {
    std::vector<std::string> names, expected;
  } cases[] = {
      {{"id", "Income_2", "a.b", "x$#@", "\xc3\xa9t\xc3\xa9"},
       {"id", "Income_2", "a.b", "x$#@", "\xc3\xa9t\xc3\xa9"}},
      // Beyond ASCII the letters of the common scripts stay; punctuation (a middle dot,
      // a dash), other characters and bytes that are no UTF-8 become "_".
      {{"gr\xc3\xb6\xc3\x9f"
        "e",
        "\xe6\x97\xa5\xe6\x9c\xac", "\xd0\xb8\xd0\xbc\xd1\x8f", "e\xcc\x81t\xc3\xa9"},
       {"gr\xc3\xb6\xc3\x9f"
        "e",
        "\xe6\x97\xa5\xe6\x9c\xac", "\xd0\xb8\xd0\xbc\xd1\x8f", "e\xcc\x81t\xc3\xa9"}},
      {{"x\xc2\xb7y", "x\xe2\x80\x94y",
        "\xe2\x82\xac"
        "uro",
        "caf\xe9", "\xcc\x81x"},
       {"x_y", "x_y_2", "v_uro", "caf_", "v\xcc\x81x"}},
      {{"1st", "_x", "#tmp", "$sys"}, {"v1st", "v_x", "v#tmp", "v$sys"}},
      {{"to", "BY", "With", "all"}, {"to_", "BY_", "With_", "all_"}},
      {{"a-b", "q(1)", "end."}, {"a_b", "q_1_", "end_"}},
      // Letter case does not tell names apart; a name that PSPP takes keeps it even when
      // a made name would come out the same.
      {{"id", "ID", "Id"}, {"id", "ID_2", "Id_3"}},
      {{"a-b", "a_b"}, {"a_b_2", "a_b"}},
  };
  for (const auto& c : cases) {
    RunTables tables;
    define_variables(tables, c.names);
    tables.is_dropped.assign(tables.variable_count, false);
    const OneBased<std::string> names = syntax_names(tables);
    EXPECT_EQ(names.items, c.expected);
  }

  Conversion c({"1st", "to", "ok"}, "1 2 3\n");
  c.label(1, {{1, "one"}});
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  EXPECT_EQ(command(syntax.lines, "DATA LIST").at(1), "  /v1st 1-2 (0)");
  EXPECT_EQ(command(syntax.lines, "VARIABLE LABELS"),
            (std::vector<std::string>{"VARIABLE LABELS", "  v1st '1st'", "  /to_ 'to'."}));
  EXPECT_EQ(command(syntax.lines, "VALUE LABELS").at(1), "  /v1st");
  EXPECT_EQ(syntax.notes, (std::vector<std::string>{
                              "the syntax file renames 2 variables that PSPP would not take (first: variable "
                              "1, 1st as v1st); their own names are their variable labels"}));
  EXPECT_NE(std::find(syntax.lines.begin(), syntax.lines.end(),
                      "* variable 1 (1st) is named v1st: PSPP does not take its name; its own name is its "
                      "variable label."),
            syntax.lines.end());
}

// PSPP keeps one label per code: a repeated code keeps the dictionary's first label,
// and that is said.
TEST(SyntaxFile, ACodeLabelledTwiceKeepsItsFirstLabel) {
  Conversion c({"a", "b"}, "1 2\n");
  c.label(1, {{1, "male"}, {1, "man"}, {2, "female"}, {2, "woman"}, {2, "lady"}, {3, "other"}});
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  EXPECT_EQ(
      command(syntax.lines, "VALUE LABELS"),
      (std::vector<std::string>{"VALUE LABELS", "  /a", "    1 'male'", "    2 'female'", "    3 'other'."}));
  const std::string why =
      "codes 1, 2 have more than one label in the dictionary; the syntax gives each the first, as PSPP takes "
      "one "
      "label per code";
  EXPECT_EQ(syntax.notes,
            (std::vector<std::string>{
                "in the syntax file, 1 variable has codes of more than one label in the dictionary; "
                "the syntax gives each such code its first label, as PSPP takes one label per code "
                "(variable 1, a, codes 1, 2)"}));
  EXPECT_NE(std::find(syntax.lines.begin(), syntax.lines.end(), "* variable 1 (a): " + why + "."),
            syntax.lines.end());
}

// The names made for names that clash are those of trying base, base_2, base_3, ... for
// each variable in turn, and finding them takes a number of tries linear in the
// variables, however many clash.
TEST(SyntaxFile, ClashingNamesAreMadeInLinearTime) {
  const auto tried_for = [](const std::vector<std::string>& names, OneBased<std::string>& made) {
    RunTables tables;
    define_variables(tables, names);
    tables.is_dropped.assign(tables.variable_count, false);
    std::int64_t tried = 0;
    made = syntax_names(tables, &tried);
    return tried;
  };
  // Every base tried from _2 again, as the rule says it; of these names only 1st is no
  // name PSPP takes, and its base is v1st.
  const auto one_by_one = [](const std::vector<std::string>& names) {
    const auto upper = [](std::string text) {
      for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return text;
    };
    std::vector<std::string> made(names.size());
    std::set<std::string> taken;
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] != "1st" && taken.insert(upper(names[k])).second) made[k] = names[k];
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (!made[k].empty()) continue;
      const std::string base = names[k] == "1st" ? "v1st" : names[k];
      std::string name = base;
      for (int n = 2; !taken.insert(upper(name)).second; ++n) name = base + "_" + std::to_string(n);
      made[k] = name;
    }
    return made;
  };
  for (const int count : {10, 100, 1000}) {
    SCOPED_TRACE(count);
    std::vector<std::string> same_but_case, with_numbers, not_taken;
    for (int k = 0; k < count; ++k) {
      std::string name = "abcdefghijklmno";
      for (int bit = 0; bit < 15; ++bit)
        if ((k >> bit) & 1) name[static_cast<std::size_t>(bit)] = static_cast<char>(name[bit] - 'a' + 'A');
      same_but_case.push_back(name);
      // Own names that take the numbers a made name would be given first.
      with_numbers.push_back(k % 2 == 0 ? "x_" + std::to_string(k + 2) : "x");
      not_taken.push_back(k % 3 == 0 ? "1st" : k % 3 == 1 ? "v1st" : "v1st_" + std::to_string(k));
    }
    OneBased<std::string> made;
    for (const auto* names : {&same_but_case, &with_numbers, &not_taken}) {
      EXPECT_LE(tried_for(*names, made), 3 * count);
      EXPECT_EQ(made.items, one_by_one(*names));
    }
    tried_for(same_but_case, made);
    EXPECT_EQ(made[1], "abcdefghijklmno");
    EXPECT_EQ(made[2], "Abcdefghijklmno_2");
    EXPECT_EQ(made[count], same_but_case.back() + "_" + std::to_string(count));
  }
}

TEST(SyntaxFile, ANameInOtherLetterCaseIsSaidSo) {
  Conversion c({"id", "ID"}, "1 2\n");
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  EXPECT_EQ(command(syntax.lines, "DATA LIST").at(2), "   ID_2 3-4 (0).");
  EXPECT_NE(
      std::find(syntax.lines.begin(), syntax.lines.end(),
                "* variable 2 (ID) is named ID_2: an earlier variable has its name in other letter case; its "
                "own name is its variable label."),
      syntax.lines.end());
}

// PSPP reads numbers from fields of at most 40 columns: a wider field is read as text,
// without its labels. Its numbers are exact to 15 digits: a field with room for more is
// read as a number all the same. Each is said.
TEST(SyntaxFile, WideFieldsAreReadAsTextAndLongNumbersSaidToBeRounded) {
  const std::string forty = std::string(39, '9') + "0";  // a 41-column field
  Conversion c({"wide", "edge", "d15", "d16", "f15"},
               forty + " " + std::string(39, '8') + " 123456789012345 -1234567890123456 12345678901234.5\n");
  c.label(1, {{1, "one"}});
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  EXPECT_EQ(command(syntax.lines, "DATA LIST"),
            (std::vector<std::string>{"DATA LIST FILE='/data/out.dat' FIXED RECORDS=1 SKIP=9",
                                      "  /wide 1-41 (A)", "   edge 42-81 (0)", "   d15 82-97 (0)",
                                      "   d16 98-115 (0)", "   f15 116-132 (1)."}));
  EXPECT_TRUE(command(syntax.lines, "VALUE LABELS").empty());
  EXPECT_EQ(
      syntax.notes,
      (std::vector<std::string>{
          "the syntax file reads 1 variable as text, since PSPP reads numbers from fields of at most 40 "
          "columns (variable 1, wide, a field of 41 columns); its value labels are left out",
          "in the syntax file, 2 variables have fields with room for more than 15 digits, which PSPP holds "
          "exactly: values of more digits are read rounded (first: variable 2, edge, values of up to 39 "
          "characters)"}));
  EXPECT_NE(
      std::find(syntax.lines.begin(), syntax.lines.end(),
                "* variable 4 (d16): its field holds values of up to 17 characters, and PSPP holds numbers "
                "exactly to 15 digits: values of more digits are read rounded."),
      syntax.lines.end());
}

TEST(SyntaxFile, CommentsAndFileNamesHoldNoLineBreak) {
  Conversion c({"a"}, "1\n");
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, {"/d/it's\nodd.dat", "doc\r\nname.txt", "2026-12-22"});
  EXPECT_EQ(syntax.lines[0],
            "* PSPP syntax written by kelvanto on 2026-12-22: reads the conversion of doc??name.txt.");
  EXPECT_EQ(command(syntax.lines, "DATA LIST").at(0),
            "DATA LIST FILE=X'2F642F697427730A6F64642E646174' FIXED RECORDS=1 SKIP=2");
  for (const std::string& line : syntax.lines)
    for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << line;
}

TEST(SyntaxFile, NoVariablesLeftGiveNothingToRead) {
  Conversion c({"a", "b"}, "^ ^\n", {"y"});
  c.run();
  const SyntaxFile syntax = syntax_file(c.t.tables, facts);
  EXPECT_EQ(syntax.lines,
            (std::vector<std::string>{
                "* PSPP syntax written by kelvanto on 2026-12-22: reads the conversion of survey.txt.",
                "* The output holds no variables: there is nothing to read."}));
}

}  // namespace
}  // namespace kelvanto
