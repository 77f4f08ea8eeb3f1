/*
 * Runs the name lookup of a label line, and the question that follows a failed lookup, against a
 * scripted screen and keyboard. A DialogRun sets up the graphics, the variable table and the queue
 * of typed answers; the test then calls the code and compares the recorded messages, the console
 * transcript and the pixels still lit. The counters in label_dialogs persist over the calls of one
 * run, which the repeated lookups rely on.
 */
#include "document/label_dialogs.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

// Without the closing "`" of the drawn string, because messages are recorded without it.
constexpr std::string_view question = " Which variable should this be? Enter variable #:";

// The variables are named v1, v2 and so on, so a name such as "nope" is never found. The answers
// are taken in order, and a resolved question needs one more entry for the pause at the end.
struct DialogRun {
  TestPlatform t;
  explicit DialogRun(int variables, std::vector<std::string> answers = {}) {
    init_graphics(t.ui);
    std::vector<std::string> names;
    for (int v = 1; v <= variables; ++v) names.push_back("v" + std::to_string(v));
    define_variables(t.tables, names);
    t.answer(std::move(answers));
  }
  int times_drawn(int x, int y, int colour, std::string_view text) const {
    return t.times_drawn(x, y, colour, text);
  }
};

TEST(FindVariable, ComparesAllFifteenCharactersExactly) {
  DialogRun run(0);
  RunTables& tables = run.t.tables;
  define_variables(tables, {"sex", "averyveryverylo"});  // a longer name cut to 15 by the list
  struct Case {
    std::string word;
    bool found;
    int number;
  };
  int failures = 0;
  // Names are padded with blanks to their full length, so "sex " equals "sex", while a leading
  // blank or another case makes a different name. The expected count of failures after the six
  // words runs 0, 1, 1, 2, 2, 3.
  for (const Case& c : std::vector<Case>{{"sex", true, 1},
                                         {"Sex", false, 0},
                                         {"sex ", true, 1},
                                         {" sex", false, 0},
                                         {"averyveryverylo", true, 2},
                                         {"", false, 0}}) {
    int number = 0;
    bool found = true;
    find_variable(run.t.header(), tables, Name(c.word), number, found);
    EXPECT_EQ(found, c.found) << c.word;
    EXPECT_EQ(number, c.found ? c.number : 0) << c.word;
    failures += c.found ? 0 : 1;
    EXPECT_EQ(run.t.header().label_dialogs.undefined_count, failures) << c.word;
  }
}

TEST(ResolveLabelVariable, AFoundNameIsShownAndRemembered) {
  DialogRun run(3);
  EXPECT_EQ(resolve_label_variable(run.t.header(), run.t.tables, Name("v2")), 2);
  EXPECT_TRUE(run.t.drew(100, 250, 11, " Variable #  2: v2             "));
  EXPECT_EQ(run.t.header().label_dialogs.shown_variable, 2);
  // Erasing does not reset shown_variable, so a second call draws the same line in colour 0 again.
  erase_variable_line(run.t.header(), run.t.tables);
  erase_variable_line(run.t.header(), run.t.tables);
  EXPECT_EQ(run.times_drawn(100, 250, 0, " Variable #  2: v2             "), 2);
  EXPECT_EQ(run.t.lit_pixels(100, 250, 639, 265), 0);
}

TEST(ResolveLabelVariable, OutOfRangeAnswersBringTheHint) {
  // 0 and 13 out of range; the last is accepted, then Enter.
  DialogRun run(12, {"0", "13", "12", ""});
  EXPECT_EQ(resolve_label_variable(run.t.header(), run.t.tables, Name("nope")), 12);
  // Asked before each of the three answers, then blacked out once after the loop.
  EXPECT_EQ(run.times_drawn(40, 320, 12, question), 3);
  EXPECT_EQ(run.times_drawn(40, 320, 0, question), 1);
  EXPECT_TRUE(run.t.drew(100, 250, 12, " Variable # 12 <v12            "));
  EXPECT_TRUE(run.t.drew(100, 250, 0, " Variable # 12 <v12            "));
  EXPECT_TRUE(run.t.drew(100, 440, 13, "  Press enter to continue."));
  EXPECT_TRUE(run.t.drew(100, 440, 0, "  Press enter to continue."));
  EXPECT_TRUE(run.t.input.lines.empty());
  // A variable picked by number is not remembered, so erase_variable_line has nothing to black out
  // later.
  EXPECT_EQ(run.t.header().label_dialogs.shown_variable, 0);
  EXPECT_NE(run.t.events.transcript.find("from 1 to 12"), std::string::npos);
  // Both console fields are wiped after the accepted answer, and every message erased.
  EXPECT_EQ(run.t.lit_pixels(0, 250, 639, 479), 0);
}

TEST(ResolveLabelVariable, TheHintShowsTheCountInTwoColumnsAtLeast) {
  for (const auto& [count, hint] : std::vector<std::pair<int, std::string>>{
           {5, "from 1 to  5"}, {12, "from 1 to 12"}, {150, "from 1 to 150"}}) {
    // The answer -1 is a whole number but out of range, which brings the hint; 1 then settles the
    // question.
    DialogRun run(count, {"-1", "1", ""});
    resolve_label_variable(run.t.header(), run.t.tables, Name("nope"));
    const std::string& s = run.t.events.transcript;
    EXPECT_NE(s.find(hint), std::string::npos) << count;
  }
}

TEST(ResolveLabelVariable, TheHintStandsInItsField) {
  // The refused 7 leaves the hint standing, and the missing next answer ends the call before
  // anything wipes it.
  DialogRun run(5, {"7"});  // then the input ends
  EXPECT_THROW(resolve_label_variable(run.t.header(), run.t.tables, Name("nope")), FatalError);
  // Console characters paint 8 x 16 cells: the hint "from 1 to  5" from column 41 of
  // row 21; the answer 7 at column 41 of row 20 is wiped when the question comes again.
  auto cell_lit = [&](int column, int row) {
    return run.t.lit_pixels(column * 8, row * 16, column * 8 + 7, row * 16 + 15) > 0;
  };
  // The "f" stands in column 41 and the "5" in column 52; the dark columns 45, 47, 50 and 51 are
  // the blanks of the hint.
  for (int column : {41, 42, 43, 44, 46, 48, 49, 52}) EXPECT_TRUE(cell_lit(column, 21)) << column;
  for (int column : {40, 45, 47, 50, 51, 53}) EXPECT_FALSE(cell_lit(column, 21)) << column;
  EXPECT_FALSE(cell_lit(41, 20));
}

TEST(ResolveLabelVariable, AnswersThatAreNotWholeNumbersArePassedOver) {
  // The first seven lines yield no number: a lone sign has no digits, and "2.5" and "2abc" hold
  // other characters. In "  3, 9 junk" the comma ends the first word, so the answer is 3.
  DialogRun run(12, {"", "   ", "abc", "2.5", "2abc", ",", "-", "  3, 9 junk", ""});
  EXPECT_EQ(resolve_label_variable(run.t.header(), run.t.tables, Name("nope")), 3);
  EXPECT_EQ(run.times_drawn(40, 320, 12, question), 1);  // asked once, read until a number came
  EXPECT_EQ(run.t.events.transcript.find("from 1 to"), std::string::npos);
}

TEST(ResolveLabelVariable, TheSixthUndefinedNameStopsWithoutAQuestion) {
  // Five pairs of number and Enter serve five failed lookups. The same name counts anew each time,
  // and the sixth failure stops before it would need an answer.
  DialogRun run(3, {"1", "", "1", "", "1", "", "1", "", "1", ""});
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(resolve_label_variable(run.t.header(), run.t.tables, Name("u")), 1);
  EXPECT_THROW(resolve_label_variable(run.t.header(), run.t.tables, Name("u6")), RunStopped);
  EXPECT_TRUE(run.t.drew(100, 270, 12, " -- undefined variable :'u6             '"));
  EXPECT_TRUE(run.t.drew(100, 385, 12, " Too many undefined variables."));
  EXPECT_TRUE(run.t.drew(100, 400, 12, " Program must stop."));
  EXPECT_EQ(run.times_drawn(40, 320, 12, question), 5);
  EXPECT_EQ(run.t.header().label_dialogs.undefined_count, 6);
}

}  // namespace
}  // namespace kelvanto
