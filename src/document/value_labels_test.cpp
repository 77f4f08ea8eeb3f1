/*
 * Runs read_value_labels on short documents and checks the label tables, the messages drawn and
 * the place where the document is left. SectionRun does the whole run in its constructor: it sets
 * up the screen and variables, opens the document, queues the console answers and reads, so a test
 * just inspects the result. The place of the document matters because the section can end in two
 * ways: the begin-data line is read and counted, or it is seen by the look-ahead and left for the
 * next reader. The later tests cover refused lines, undefined names and a document that ends too
 * early.
 */
#include "document/value_labels.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "testing/label_test_support.h"
#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

constexpr int LINES_BEFORE = 3;  // the variable list the document stands after

// Runs the value label reader over the lines after a variable list. Every line read
// takes one console line for its Enter; dialog answers stand between them.
struct SectionRun {
  TestPlatform t;
  bool stopped = false;

  // The answers must be queued before the reader runs, since it asks for them as it goes. Tests
  // without dialogs pass none: once the input has ended, a wait for Enter returns at once.
  SectionRun(std::vector<std::string> variables, const std::string& document,
             std::vector<std::string> answers = {}) {
    init_graphics(t.ui);
    define_variables(t.tables, variables);
    // The reader adds to the count it finds and does not reset it; starting at 3 shows that, and
    // lines_read takes the 3 off again.
    t.tables.header_line_count = LINES_BEFORE;
    t.open_document("doc.txt", document);
    t.answer(std::move(answers));
    try {
      read_value_labels(t.header(), t.tables);
    } catch (const RunStopped&) {
      // The stop is caught here so that a test can still look at the tables and messages as they
      // were when the run ended.
      stopped = true;
    }
  }
  int lines_read() const { return t.tables.header_line_count - LINES_BEFORE; }
  // Reads on from where the section left the document, which tells the two endings apart. It takes
  // the line, so a test calls it once, and it leaves the header line count alone.
  std::string next_line() {
    const std::string line = next_document_line(*t.session.document);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  std::vector<Label> labels(int v) const { return labels_of(t.tables, v); }
  int times_drawn(int x, int y, int colour, std::string_view text) const {
    return t.times_drawn(x, y, colour, text);
  }
  // True when the dialog for an undefined name was shown, that is, when a word was not taken as
  // one of the variables.
  bool asked() const {
    return times_drawn(40, 320, 12, " Which variable should this be? Enter variable #:") > 0;
  }
};

const std::vector<std::string> example_variables = {"id", "sex", "age", "income"};
const std::vector<Label> male_female = {{1, "male"}, {2, "female"}};

TEST(ValueLabels, GapLinesThenTheSectionEndedByTheLookAhead) {
  SectionRun run(
      example_variables,
      "# a comment\n\n----------\nvalue labels:\nsex {1 = 'male', 2 = 'female'}\nbegin data\n1 1 34 120\n");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.labels(2), male_female);
  EXPECT_EQ(run.t.tables.label_total, 2);
  // The five are the comment, the blank line, the dashes, the header and the sex line.
  EXPECT_EQ(run.lines_read(), 5);  // the begin-data line is left unread
  EXPECT_EQ(run.next_line(), "begin data");
  EXPECT_TRUE(run.t.drew(50, 60, 0, " Processing list of variable names."));
  EXPECT_TRUE(run.t.drew(50, 60, 14, " Processing value labels."));
  // The variable line was shown while its line was processed and erased at the end.
  EXPECT_TRUE(run.t.drew(100, 250, 11, " Variable #  2: sex            "));
  EXPECT_TRUE(run.t.drew(100, 250, 0, " Variable #  2: sex            "));
  EXPECT_FALSE(run.asked());
}

TEST(ValueLabels, HeaderAndBeginDataSpellingsBeforeTheSection) {
  struct Case {
    std::string document;
    int lines_read;
    bool section;
    bool stopped;
    std::string next_line;
  };
  // A leading blank or capitals throughout keep a line from being a header, so it is passed over
  // as a gap line. In the same way "BEGIN DATA" is not known before the section: both lines are
  // read as gap lines and the run stops at the end of the document.
  for (const Case& c : std::vector<Case>{
           {"begin data\n1 2\n", 1, false, false, "1 2"},
           {"Begin Data and more\n1 2\n", 1, false, false, "1 2"},
           {" value labels\nVALUE LABELS\nBegin data\n1 2\n", 3, false, false, "1 2"},
           {"Value Label\nx {1 = a}\nBegin Data\n1 2\n", 2, true, false, "Begin Data"},
           {"Value labels\nx {1 = a}\nbegin data\n1 2\n", 2, true, false, "begin data"},
           {"BEGIN DATA\n1 2\n", 2, false, true, "<end>"},
           {"\n", 1, false, true, "<end>"},
       }) {
    SectionRun run({"x"}, c.document);
    EXPECT_EQ(run.lines_read(), c.lines_read) << c.document;
    EXPECT_EQ(run.stopped, c.stopped) << c.document;
    // The section message is drawn only after a header was found, so it tells whether the section
    // was entered.
    EXPECT_EQ(run.t.drew(50, 60, 14, " Processing value labels."), c.section) << c.document;
    EXPECT_EQ(run.t.drew(100, 400, 14, " Premature end of file; no data."), c.stopped) << c.document;
    const std::vector<Label> expected = c.section ? std::vector<Label>{{1, "a"}} : std::vector<Label>{};
    EXPECT_EQ(run.labels(1), expected) << c.document;
    EXPECT_EQ(run.t.tables.label_total, c.section ? 1 : 0) << c.document;
    // A stopped run has read its document to the end, so there is no next line to compare.
    if (!c.stopped) {
      EXPECT_EQ(run.next_line(), c.next_line) << c.document;
    }
  }
}

TEST(ValueLabels, WhereTheSectionEnds) {
  struct Case {
    std::string section;  // the lines after the header
    int lines_read;       // after the header
    std::string next_line;
  };
  // A next line of "1 2" means the section read the begin-data line itself; "begin data" means the
  // look-ahead saw it. After a blank line or a trailing comma the look-ahead result is not used,
  // so the line is read. In "x {1 = a," and "2 = b}" the first look-ahead saw the continuation; a
  // second one after the list finds begin data, and two lines are read.
  for (const Case& c : std::vector<Case>{
           {"x {1 = a}\nBEGIN DATA\n1 2\n", 2, "1 2"},    // the look-ahead does not know it
           {"x {1 = a}\n\nbegin data\n1 2\n", 3, "1 2"},  // after a blank line
           {"x {1 = a},\nbegin data\n1 2\n", 2, "1 2"},   // after a trailing comma
           {"x {1 = a}\ny {2 = b}\nbegin data\n1 2\n", 2, "begin data"},
           {"x {1 = a}\n\ny {2 = b}\nbegin data\n1 2\n", 3, "begin data"},  // a blank line does not end it
           {"x {1 = a,\n2 = b}\nbegin data\n1 2\n", 2, "begin data"},       // fresh look-ahead
           {"x {1 = a,\n2 = b,\n3 = c}\nBegin data\n1 2\n", 3, "Begin data"},
           {"x {1 = a,\nbegin data\n1 2\n", 2, "1 2"},  // the continuation ends it
           {"x {1 = a,\nBEGIN DATA\n1 2\n", 2, "1 2"},
           {"x {1 = a,\n2 = b}\ny {3 = c}\nbegin data\n1 2\n", 3, "begin data"},
           {"x 1 = a\nbegin data\n1 2\n", 1, "begin data"},  // no "{": the end test still holds
       }) {
    SectionRun run({"x", "y"}, "value labels\n" + c.section);
    EXPECT_FALSE(run.stopped) << c.section;
    // The 1 is the header line, which the cases leave out of their count.
    EXPECT_EQ(run.lines_read(), 1 + c.lines_read) << c.section;
    EXPECT_EQ(run.next_line(), c.next_line) << c.section;
    EXPECT_FALSE(run.asked()) << c.section;
  }
}

TEST(ValueLabels, LabelsOfTheSectionLines) {
  SectionRun run({"x", "y", "z"},
                 "value labels\nx {1 = a,\n2 = b}\n\ny 1 = one\nz {3 = c, 1 = d}\nbegin data\n");
  EXPECT_EQ(run.labels(1), (std::vector<Label>{{1, "a"}, {2, "b"}}));
  // The y line has no "{", so its list is not parsed and its count and first slot stay 0.
  EXPECT_EQ(run.labels(2), std::vector<Label>{});
  EXPECT_EQ(run.t.tables.label_first[2], 0);
  EXPECT_EQ(run.labels(3), (std::vector<Label>{{3, "c"}, {1, "d"}}));  // ordered later
  // x fills slots 1 and 2 and y takes none, so z starts at slot 3 and the total is 4.
  EXPECT_EQ(run.t.tables.label_first[3], 3);
  EXPECT_EQ(run.t.tables.label_total, 4);
}

TEST(ValueLabels, AListWithoutTextsLeavesTheVariableFreeForALaterLine) {
  // The first x list stores nothing, so its first slot is set back to 0. That value marks a
  // variable without labels, which is why the later x line is accepted and not refused.
  SectionRun run({"x", "y"}, "value labels\nx {1 = ''}\ny {4 = d}\nx {2 = b}\nbegin data\n");
  EXPECT_EQ(run.labels(1), (std::vector<Label>{{2, "b"}}));
  EXPECT_EQ(run.labels(2), (std::vector<Label>{{4, "d"}}));
  EXPECT_FALSE(run.t.drew(100, 265, 12, " This line will be ignored."));
}

TEST(ValueLabels, TablesAreClearedAtTheStart) {
  TestPlatform t;
  init_graphics(t.ui);
  define_variables(t.tables, {"x"});
  use_label_slots(t.tables, 6);
  t.tables.label_count[1] = 2;
  // A first slot other than 0 marks a variable as already labelled; left over from an earlier run,
  // it would get the first line for x refused.
  t.tables.label_first[1] = 5;
  t.tables.label_codes[5] = 9;
  t.tables.label_texts[5] = LabelText("old");
  t.tables.label_total = 6;
  t.header().label_dialogs.undefined_count = 4;
  // Without a section nothing is stored, so the zeros below come from the clearing at the start
  // alone.
  t.open_document("doc.txt", "begin data\n");
  read_value_labels(t.header(), t.tables);
  EXPECT_EQ(t.tables.label_count[1], 0);
  EXPECT_EQ(t.tables.label_first[1], 0);
  EXPECT_EQ(t.tables.label_codes.size(), 0);
  EXPECT_EQ(t.tables.label_texts.size(), 0);
  EXPECT_EQ(t.tables.label_total, 0);
  EXPECT_EQ(t.header().label_dialogs.undefined_count, 0);
}

TEST(ValueLabels, ASecondLabelLineIsRefused) {
  SectionRun run({"x"}, "value labels\nx {1 = a}\nx {2 = b}\nbegin data\n1\n");
  EXPECT_EQ(run.labels(1), (std::vector<Label>{{1, "a"}}));
  EXPECT_TRUE(run.t.drew(100, 250, 12, " Variable #  1 <x              > already has labels defined."));
  EXPECT_TRUE(run.t.drew(100, 265, 12, " This line will be ignored."));
  EXPECT_TRUE(run.t.drew(100, 250, 0, " Variable #  1 <x              > already has labels defined."));
  EXPECT_TRUE(run.t.drew(100, 265, 0, " This line will be ignored."));
  // This prompt belongs to the refusal. The line notice draws its own prompt at the same place,
  // but in colour 12 and with another text, so it is not counted.
  EXPECT_EQ(run.times_drawn(100, 440, 13, "  Press enter to continue."), 1);
  // The refused line makes no end test: the begin-data line is read by the section.
  EXPECT_EQ(run.lines_read(), 4);
  EXPECT_EQ(run.next_line(), "1");
}

TEST(ValueLabels, NamesThatAreNotVariables) {
  struct Case {
    std::string label_line;
    std::string undefined_word;
    std::vector<Label> labels_of_2;
    std::string next_line;
  };
  // A word runs up to a blank, so "sex{1" swallows the brace and no list is found after it. Case
  // matters, so SEX is undefined. The commas give a blank name. The leading blank keeps " begin
  // data" from ending the section, and "begin" is taken as the name, with the list found further
  // on.
  for (const Case& c : std::vector<Case>{
           {"sex{1 = 'male'}", "sex{1          ", {}, "begin data"},  // no "{" after the word
           {"SEX {1 = 'male'}", "SEX            ", {{1, "male"}}, "begin data"},
           {",,,,", "               ", {}, "1"},  // the trailing comma: the section reads begin data
           {" begin data {1 = male}", "begin          ", {{1, "male"}}, "begin data"},
       }) {
    // Enter for the label line, the answer 2, Enter after it, Enter for begin data.
    SectionRun run(example_variables, "value labels\n" + c.label_line + "\nbegin data\n1\n",
                   {"", "", "2", "", ""});
    EXPECT_FALSE(run.stopped) << c.label_line;
    const std::string undefined = " -- undefined variable :'" + c.undefined_word + "'";
    EXPECT_TRUE(run.t.drew(100, 270, 12, undefined)) << c.label_line;
    EXPECT_TRUE(run.t.drew(100, 270, 0, undefined)) << c.label_line;
    EXPECT_TRUE(run.t.drew(100, 250, 12, " Variable #  2 <sex            ")) << c.label_line;
    EXPECT_EQ(run.labels(2), c.labels_of_2) << c.label_line;
    EXPECT_EQ(run.t.header().label_dialogs.undefined_count, 1) << c.label_line;
    // A variable chosen by its number is not noted as the shown variable, unlike one whose name
    // was found in the list.
    EXPECT_EQ(run.t.header().label_dialogs.shown_variable, 0) << c.label_line;
    EXPECT_EQ(run.next_line(), c.next_line) << c.label_line;
  }
}

TEST(ValueLabels, FiveUndefinedNamesAreSettledTheSixthStops) {
  std::string section = "value labels\n";
  // The first Enter is for the header line. Each name then takes three answers: Enter for its
  // line, the variable number, and Enter after it.
  std::vector<std::string> answers = {""};
  for (int k = 1; k <= 5; ++k) {
    section += "n" + std::to_string(k) + " {1 = a}\n";
    // Name k is given variable k, so no variable is chosen twice; a second choice would be refused
    // because it already has labels.
    answers.insert(answers.end(), {"", std::to_string(k), ""});
  }
  const std::vector<std::string> five_variables = {"a", "b", "c", "d", "e"};
  SectionRun five(five_variables, section + "begin data\n", answers);
  EXPECT_FALSE(five.stopped);
  EXPECT_EQ(five.t.header().label_dialogs.undefined_count, 5);
  for (int v = 1; v <= 5; ++v) EXPECT_EQ(five.labels(v), (std::vector<Label>{{1, "a"}})) << v;

  std::vector<std::string> six_answers = {""};
  section = "value labels\n";
  for (int k = 1; k <= 6; ++k) {
    section += "n" + std::to_string(k) + " {1 = a}\n";
    if (k <= 5) six_answers.insert(six_answers.end(), {"", std::to_string(k), ""});
  }
  // The sixth name needs just the Enter for its line, since the run stops before it asks which
  // variable is meant.
  six_answers.push_back("");
  SectionRun six(five_variables, section + "begin data\n", six_answers);
  EXPECT_TRUE(six.stopped);
  EXPECT_TRUE(six.t.drew(100, 270, 12, " -- undefined variable :'n6             '"));
  EXPECT_TRUE(six.t.drew(100, 385, 12, " Too many undefined variables."));
  EXPECT_TRUE(six.t.drew(100, 400, 12, " Program must stop."));
  // Five questions for six undefined names: the limit is tested before the question is put.
  EXPECT_EQ(six.times_drawn(40, 320, 12, " Which variable should this be? Enter variable #:"), 5);
}

TEST(ValueLabels, ANameAnsweredWithAVariableThatHasLabels) {
  // The answers are Enter for the header, x and xx lines, variable number 1, Enter after it, Enter
  // after the refusal and Enter for the begin-data line, which the section reads because a refused
  // line makes no end test.
  SectionRun run({"x", "y"}, "value labels\nx {1 = a}\nxx {2 = b}\nbegin data\n1\n",
                 {"", "", "", "1", "", "", ""});
  EXPECT_FALSE(run.stopped);
  EXPECT_TRUE(run.t.drew(100, 250, 12, " Variable #  1 <x              "));
  EXPECT_TRUE(run.t.drew(100, 250, 12, " Variable #  1 <x              > already has labels defined."));
  EXPECT_EQ(run.labels(1), (std::vector<Label>{{1, "a"}}));
  // The refused list is not parsed, so it takes no slot.
  EXPECT_EQ(run.t.tables.label_total, 1);
}

TEST(ValueLabels, TheVariableLineStaysUntilTheNextLabelLine) {
  SectionRun run({"x", "y"}, "value labels\nx {1 = a}\ny {2 = b}\nbegin data\n");
  const std::string x_line = " Variable #  1: x              ";
  const std::string y_line = " Variable #  2: y              ";
  std::vector<DrawnMessage> at_variable_line;
  for (const DrawnMessage& m : run.t.events.messages)
    if (m.x == 100 && m.y == 250) at_variable_line.push_back(m);
  EXPECT_EQ(
      at_variable_line,
      (std::vector<DrawnMessage>{
          {100, 250, 11, x_line}, {100, 250, 0, x_line}, {100, 250, 11, y_line}, {100, 250, 0, y_line}}));
  // Erasing the line does not reset the number; it still names the last variable shown.
  EXPECT_EQ(run.t.header().label_dialogs.shown_variable, 2);
}

TEST(ValueLabels, TheLastLineOfTheDocumentEndsInThePrematureEnd) {
  // The last line is tried with and without a line end. In both forms the look-ahead finds no
  // further line, which does not count as begin data, so the section tries to read on and stops.
  for (const std::string section : {"x {1 = a}\n", "x {1 = a}"}) {
    SectionRun run({"x"}, "value labels\n" + section);
    EXPECT_TRUE(run.stopped);
    EXPECT_TRUE(run.t.drew(100, 400, 14, " Premature end of file; no data."));
    // The labels were stored before the stop and remain in the tables.
    EXPECT_EQ(run.labels(1), (std::vector<Label>{{1, "a"}}));
    // The header and the x line count; the read that failed does not.
    EXPECT_EQ(run.lines_read(), 2);
  }
}

}  // namespace
}  // namespace kelvanto
