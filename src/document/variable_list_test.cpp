/*
 * Checks how variable names are read from a document's header, by running the reader against a
 * scripted platform and looking at what it leaves behind. Most cases go through ListRun, which
 * opens a document, queues the typed answers and runs the reader once; the tests then compare
 * stored names, the count of lines read, drawn messages and answers left over. Answers are
 * consumed strictly in order, so each list of answers must follow the exact sequence of line
 * notices and questions. The name panel and the place of the text cursor are checked in the same
 * way, from recorded events.
 */
#include "document/variable_list.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "document/name_panel.h"
#include "testing/test_platform.h"
#include "ui/font.h"
#include "ui/message.h"

namespace kelvanto {
namespace {

// The dialogs and the panel draw names padded with blanks to NAME_LENGTH, so an expected text must
// carry the same blanks: "id" becomes "id" and 13 blanks.
std::string name_field(std::string_view name) { return padded(name, NAME_LENGTH); }

// Runs the variable list reader on its own over a document, with scripted answers
// (the line notice takes one line per header line read, or the end of the input).
struct ListRun {
  TestPlatform t;
  // Set when the reader ended the run itself. A test that expects a normal return checks it,
  // because the names read before a stop would otherwise look like a finished list.
  bool stopped = false;

  // Graphics mode, document and answers must be in place before the reader starts, as it draws,
  // reads and asks at once. RunStopped is caught here so that the screen and tables can still be
  // examined; a FatalError passes through to the test.
  ListRun(const std::string& document, std::vector<std::string> answers) {
    init_graphics(t.ui);
    t.open_document("doc.txt", document);
    t.answer(std::move(answers));
    try {
      read_variable_list(t.header(), t.tables);
    } catch (const RunStopped&) {
      stopped = true;
    }
  }
  // Walks the table from 1, as variable numbers start there, and trims the padding. For a name of
  // blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string rather than an exception.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (int v = 1; v <= t.tables.variable_count; ++v) {
      std::string_view name = t.tables.variable_names[v].view();
      result.emplace_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return result;
  }
  int times_drawn(int x, int y, int colour, std::string_view text) const {
    return t.times_drawn(x, y, colour, text);
  }
  // Compares just the first expected.size() characters, so the rest of the line does not matter.
  // It is used after a run to show that the reader stopped before this line.
  bool next_line_reads(const std::string& expected) {
    return next_document_line(*t.session.document).substr(0, expected.size()) == expected;
  }
};

TEST(NextWord, SkipsSeparatorsTakesOneWordAndCutsItTo15) {
  // Positions count from 1, and a start of 0 is treated as 1. In "id, sex" the limit is 8, one
  // past the last non-blank: the first call stops on the comma at 3, the second skips 3 and 4,
  // takes 5 to 7 and ends at 8. When the start is already at or past the limit, position still
  // moves on by one, as in 5 to 6 for "x".
  struct Case {
    std::string text;
    int position;
    std::string word;
    int position_after;
    bool no_word;
  };
  for (const Case& c : std::vector<Case>{
           {"id, sex", 0, "id", 3, false},
           {"id, sex", 3, "sex", 8, false},
           {",\t, x:y.", 1, "x:y.", 9, false},
           {"abcdefghijklmnopqrst u", 1, "abcdefghijklmno", 21, false},
           {"a,,  ", 2, "", 4, true},  // limit is the line's end: 4
           {"", 1, "", 2, true},
           {"x", 5, "", 6, true},
           // A cut never ends in part of a UTF-8 character; other bytes are kept.
           {"abcdefghijklmn\xC3\xA9", 1, "abcdefghijklmn ", 17, false},
           {"abcdefghijklm\xE2\x82\xAC", 1, "abcdefghijklm  ", 17, false},
           {"abcdefghijklm\xC3\xA9z", 1, "abcdefghijklm\xC3\xA9", 17, false},
           {"abcdefghijklmn\xE9x", 1, "abcdefghijklmn\xE9", 17, false},
       }) {
    document_line line;
    line.text = c.text;
    bool comma = false;
    // Sets line.end, which next_word takes as its limit. Trailing blanks are thus outside the
    // search: "a,,  " has its last non-blank at 3, so the limit is 4.
    find_last_non_blank(line.view(), line.end, comma);
    // Filled with question marks so that characters left over from an earlier word would show up
    // in the comparison.
    Name word(std::string(15, '?'));
    int position = c.position;
    // Starts as the opposite of the expected value, so the case fails if next_word does not set
    // the flag itself.
    bool no_word = !c.no_word;
    next_word(word, line.text, line.end, position, no_word);
    EXPECT_EQ(word, Name(c.word)) << c.text << " from " << c.position;
    EXPECT_EQ(position, c.position_after) << c.text << " from " << c.position;
    EXPECT_EQ(no_word, c.no_word) << c.text << " from " << c.position;
  }
}

struct ListCase {
  const char* what;
  std::string document;
  std::vector<std::string> names;
  // Counts the header line too, but not a failed read at the end of the document. "variables",
  // "a," and then the end gives 2.
  int header_line_count;
};

TEST(VariableList, NameLinesAndWhereTheListEnds) {
  for (const ListCase& c : std::vector<ListCase>{
           {"example document",
            "variables\nid, sex, age,\nincome\nvalue labels\nsex {1 = 'male', 2 = 'female'}\nbegin data\n",
            {"id", "sex", "age", "income"},
            3},
           {"leading blanks and a comma before the keyword", "  variables, id\nx y z\n", {"x", "y", "z"}, 2},
           {"other spellings, further words ignored", "VARIABLES are\na\n", {"a"}, 2},
           {"capitalised keyword, CR LF lines", "Variables\r\nid\r\nnext\r\n", {"id"}, 2},
           {"comma and blanks continue the list", "variables\na,   \nb\nc\n", {"a", "b"}, 3},
           {"blank line after a comma ends the list", "variables\na,\n\nb\n", {"a"}, 3},
           {"the line after a comma is a name line",
            "variables\na,\nvalue label\nbegin data\n",
            {"a", "value", "label"},
            3},
           {"a trailing tab ends the list", "variables\na b\t\nc\n", {"a", "b"}, 2},
           {"two commas are one separator", "variables\na,,b\n", {"a", "b"}, 2},
           {"tabs separate, colons and periods do not", "variables\na\tb:c d.\n", {"a", "b:c", "d."}, 2},
           {"a 20-letter word is cut to 15", "variables\nabcdefghijklmnopqrst\n", {"abcdefghijklmno"}, 2},
           {"names differing in case are different", "variables\nAge age AGE\n", {"Age", "age", "AGE"}, 2},
           {"end of file after a comma ends the list", "variables\na,\n", {"a"}, 2},
       }) {
    ListRun run(c.document, {});
    EXPECT_FALSE(run.stopped) << c.what;
    EXPECT_EQ(run.names(), c.names) << c.what;
    EXPECT_EQ(run.t.tables.header_line_count, c.header_line_count) << c.what;
    EXPECT_TRUE(run.t.drew(50, 60, 15, " Processing list of variable names.")) << c.what;
    // The keyword is the first word in each of these documents, so the header dialog must not
    // appear.
    EXPECT_FALSE(run.t.drew(100, 320, 12, " Your file should begin with the word <variables>.")) << c.what;
  }
}

TEST(VariableList, ExampleDocumentLeavesTheNextLineUnread) {
  // One empty answer for each of the three lines read. "income" has no comma after it, so the list
  // ends there and "value labels" stays in the document.
  ListRun run("variables\nid, sex, age,\nincome\nvalue labels\n", {"", "", ""});
  EXPECT_TRUE(run.t.input.lines.empty());  // one Enter per line read
  EXPECT_TRUE(run.t.drew(50, 75, 15, " Line #  3:"));
  EXPECT_TRUE(run.t.drew(50, 90, 14, "income "));
  EXPECT_TRUE(run.next_line_reads("value labels"));
}

TEST(VariableList, StartsAFreshTableAndCount) {
  TestPlatform t;
  init_graphics(t.ui);
  // Seven stored names and a count of 9 stand for an earlier run. Both must be gone afterwards,
  // and so must the lookup by name, which is kept apart from the table of names and would
  // otherwise still find "old".
  define_variables(t.tables, std::vector<std::string>(7, "old"));
  t.tables.header_line_count = 9;
  t.open_document("doc.txt", "variables\nx\n");
  read_variable_list(t.header(), t.tables);
  EXPECT_EQ(t.tables.variable_count, 1);
  EXPECT_EQ(t.tables.header_line_count, 2);
  EXPECT_EQ(t.tables.variable_names.size(), 1);
  EXPECT_EQ(variable_number(t.tables, Name("old")), 0);
}

const std::string header_prompt = " Your file should begin with the word <variables>.";

TEST(HeaderDialog, ShowsTheWordAndTakesTheLineAsNamesOnYes) {
  // "variables:" is not the keyword: the colon belongs to the word.
  ListRun run("variables: id,\nsex\n", {"", "y", ""});
  EXPECT_FALSE(run.stopped);
  // After the yes, the line in hand is split from its first word again, so "variables:" becomes a
  // name as well. The comma after "id" then brings in the second line, which needs the last empty
  // answer.
  EXPECT_EQ(run.names(), (std::vector<std::string>{"variables:", "id", "sex"}));
  EXPECT_EQ(run.t.tables.header_line_count, 2);
  EXPECT_TRUE(run.t.drew(100, 320, 12, header_prompt));
  EXPECT_TRUE(run.t.drew(100, 335, 12, " Instead, it begins with "));
  EXPECT_TRUE(run.t.drew(275, 335, 13, name_field("variables:")));
  EXPECT_TRUE(run.t.drew(100, 350, 12, " Is this a variable name? (y/n) "));
  // A yes to the first question settles the matter, so the question about skipping is not asked.
  EXPECT_FALSE(run.t.drew(100, 365, 12, " Should this line be skipped? (y/n)"));
  EXPECT_TRUE(run.t.drew(50, 60, 15, " Processing list of variable names."));
  EXPECT_TRUE(run.t.input.lines.empty());
}

TEST(HeaderDialog, SkippedLinesAreCountedAndTheNextLineIsTestedAgain) {
  ListRun run("Survey of 1999\nvariable list\nvariables\na b\n", {"", "n", "Y", "", "no", "yes", "", ""});
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(run.t.tables.header_line_count, 4);
  EXPECT_EQ(run.times_drawn(100, 320, 12, header_prompt), 2);
  EXPECT_EQ(run.times_drawn(100, 365, 12, " Should this line be skipped? (y/n)"), 2);
  // The singular keyword is no header; the new word is drawn over the old one.
  EXPECT_TRUE(run.t.drew(275, 335, 13, name_field("Survey")));
  EXPECT_TRUE(run.t.drew(275, 335, 13, name_field("variable")));
  EXPECT_TRUE(run.t.input.lines.empty());
}

TEST(HeaderDialog, TwoNoAnswersStopTheRun) {
  // Each of these counts as a no to skipping, including an empty answer and a y after a blank. The
  // fourth scripted line is taken by the request to press Enter before the screen clears.
  for (const std::string second : {"n", "", " y", "N"}) {
    ListRun run("variable\nx\n", {"", "n", second, "typed before Enter"});
    EXPECT_TRUE(run.stopped) << second;
    EXPECT_TRUE(run.t.drew(100, 385, 12, " Please correct file and start again.")) << second;
    EXPECT_TRUE(run.t.drew(100, 415, 13, " Press enter. Screen will clear.")) << second;
    EXPECT_EQ(run.t.screen.mode, TEXT_MODE);
    EXPECT_EQ(run.t.text_row(0), "Stop - Program terminated.");
    // The table is emptied before the header is looked for, so a stop in the dialog leaves no
    // names.
    EXPECT_EQ(run.t.tables.variable_count, 0);
    EXPECT_TRUE(run.t.input.lines.empty());
  }
}

TEST(HeaderDialog, AtTheEndOfTheDocumentTheSameLineComesAgain) {
  // No Enter is asked for a line that is not there.
  ListRun run("comment\n", {"", "n", "y", "n", "y", "y"});
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.names(), (std::vector<std::string>{"comment"}));
  EXPECT_EQ(run.t.tables.header_line_count, 1);
  EXPECT_EQ(run.times_drawn(275, 335, 13, name_field("comment")), 3);
  EXPECT_TRUE(run.t.input.lines.empty());
}

TEST(HeaderDialog, InputEndingInAQuestionIsFatal) {
  TestPlatform t;
  init_graphics(t.ui);
  t.open_document("doc.txt", "variable\n");
  // The one answer goes to the line notice, so the input ends at the first question. The notice
  // accepts the end of the input, as the runs without answers show, but a question does not.
  t.answer({""});
  try {
    read_variable_list(t.header(), t.tables);
    FAIL() << "returned";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "input ended");
  }
}

TEST(EmptyList, StopsWithNoVariableNamesFound) {
  struct Case {
    const char* what;
    std::string document;
    std::vector<std::string> answers;
    int header_line_count;
  };
  // In the first two cases the list ends with nothing stored: at a line without a comma, or
  // because no line is left. In the third, "y" takes the empty line as the name line, and the
  // empty answer is for the pause before the stop.
  for (const Case& c : std::vector<Case>{
           {"header then a blank line", "variables\n\nx\n", {}, 2},
           {"header then end of file", "variables\n", {}, 1},
           {"empty document, first line taken as names", "", {"y", ""}, 0},
       }) {
    ListRun run(c.document, c.answers);
    EXPECT_TRUE(run.stopped) << c.what;
    EXPECT_TRUE(run.t.drew(100, 385, 12, " No variable names found.")) << c.what;
    EXPECT_EQ(run.t.text_row(0), "Stop - Program terminated.") << c.what;
    EXPECT_EQ(run.t.tables.header_line_count, c.header_line_count) << c.what;
    EXPECT_TRUE(run.t.input.lines.empty()) << c.what;
  }
}

TEST(EmptyList, EmptyDocumentShowsABlankFirstWord) {
  ListRun run("", {"n", "n"});
  EXPECT_TRUE(run.stopped);
  // With no line read the first word is empty, and it is drawn as 15 blanks, the full name width.
  EXPECT_TRUE(run.t.drew(275, 335, 13, std::string(15, ' ')));
  EXPECT_TRUE(run.t.drew(100, 385, 12, " Please correct file and start again."));
  EXPECT_FALSE(run.t.drew(50, 75, 15, " Line #  1:"));  // no line was read
}

const std::string enter_prompt = " Please enter a new name for this variable:";
const std::string blank_prompt = " Please type a variable name:";

std::string duplicate_text(std::string_view name) {
  return " duplicate variable name (" + name_field(name) + ") found.";
}

TEST(RenamingDialog, RepeatedNamesAreRenamedUntilUnique) {
  // abc repeats; x repeats too; a blank answer asks again; the last answer is taken as
  // typed, leading blank and comma included.
  ListRun run("variables\nabc x abc\n", {"", "", "x", "", " q,r"});
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.names(), (std::vector<std::string>{"abc", "x", " q,r"}));
  const std::vector<DrawnMessage>& m = run.t.events.messages;
  // The dialog's messages in order, from the first duplicate text on.
  auto first = std::find(m.begin(), m.end(), DrawnMessage{50, 300, 12, duplicate_text("abc")});
  ASSERT_NE(first, m.end());
  // Keeps the dialog's own messages, which start at column 50. The panel draws at 525 and 550 and
  // would otherwise mix into the sequence.
  std::vector<DrawnMessage> dialog;
  for (auto it = first; it != m.end(); ++it)
    if (it->x == 50) dialog.push_back(*it);
  // Colour 0 erases a text by drawing it again. The three erasing calls follow each answer, even
  // when the request for a non-blank name was not on the screen, so they occur three times for
  // three answers.
  EXPECT_EQ(dialog, (std::vector<DrawnMessage>{
                        {50, 300, 12, duplicate_text("abc")},
                        {50, 315, 12, enter_prompt},
                        {50, 300, 0, duplicate_text("abc")},
                        {50, 316, 0, blank_prompt},
                        {50, 315, 0, enter_prompt},
                        {50, 300, 12, duplicate_text("x")},
                        {50, 315, 12, enter_prompt},
                        {50, 300, 0, duplicate_text("x")},
                        {50, 316, 0, blank_prompt},
                        {50, 315, 0, enter_prompt},
                        {50, 316, 12, blank_prompt},
                        {50, 300, 0, duplicate_text("x")},
                        {50, 316, 0, blank_prompt},
                        {50, 315, 0, enter_prompt},
                    }));
  // Every text is erased and the blanks wrote over each typed echo at column 40,
  // row 20: below the line notice, nothing is lit left of the name panel.
  EXPECT_EQ(run.t.lit_pixels(0, 110, 519, 479), 0);
  EXPECT_TRUE(run.t.input.lines.empty());
}

// Console lines that note where the text cursor stood when each was read, which is
// where its echo appears.
struct PlacedInput final : LineInput {
  // Held by reference, so that read_line sees the cursor as it stands at the moment of the call.
  // The screen must outlive this object.
  ScreenState& screen;
  std::deque<std::string> lines;
  std::vector<std::pair<int, int>> places;
  explicit PlacedInput(ScreenState& state) : screen(state) {}
  // Notes the place before looking for a line, so a read that meets the end of the input is
  // recorded too.
  std::optional<TypedLine> read_line(ConsoleEcho&) override {
    places.emplace_back(screen.cursor_column, screen.cursor_row);
    if (lines.empty()) return std::nullopt;
    // Filled before pop_front, which destroys the element that front refers to.
    TypedLine typed{lines.front(), false};
    lines.pop_front();
    return typed;
  }
};

TEST(Dialogs, AnswersAreReadAtTheirPlaces) {
  ScreenState screen;
  RecordingEvents events;
  PlacedInput input(screen);
  EmulatedVideo video{screen, events};
  EmulatedConsole console{screen, input, events};
  MemoryFiles files;
  Session session{video, console, files, events};
  RunTables tables;
  init_graphics(session.ui);
  files.files["doc.txt"] = "first\nvariables\nab ab\n";
  session.document = files.open_document("doc.txt");
  // In order: notice for "first", no name, skip, notice for "variables", notice for "ab ab", an
  // empty new name, then the accepted one. These are the seven places compared below.
  input.lines = {"", "n", "y", "", "", "", "  cd"};
  HeaderReading header(session.ui, *session.document);
  read_variable_list(header, tables);
  // The repeated "ab" would have been variable 2, and the new name takes that number with its
  // leading blanks kept.
  EXPECT_EQ(tables.variable_names[2], Name("  cd"));
  // Line notice at column 2, row 4; header answers at column 5, row 8 (where the
  // drawing left the cursor); the new name at column 40, row 20.
  EXPECT_EQ(input.places,
            (std::vector<std::pair<int, int>>{{2, 4}, {5, 8}, {5, 8}, {2, 4}, {2, 4}, {40, 20}, {40, 20}}));
}

TEST(RenamingDialog, SixteenCharacterWordsSharingFifteenAreDuplicates) {
  // The words differ only in character 16, which is cut off, so the second repeats the first and
  // "z" answers the dialog.
  ListRun run("variables\nabcdefghijklmnop abcdefghijklmnoq\n", {"", "", "z"});
  EXPECT_EQ(run.names(), (std::vector<std::string>{"abcdefghijklmno", "z"}));
  EXPECT_TRUE(run.t.drew(50, 300, 12, duplicate_text("abcdefghijklmno")));
}

// Builds name lines that the reader joins into one list: a full line ends with a comma, the last
// one does not. With 1, 12 and 10 the result is n1 to n10 with ",", then n11 n12 on a line of
// their own.
std::string numbered_names(int from, int to, int per_line) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    text += "n" + std::to_string(n);
    // The test for the last name comes first. For 50 names at 10 per line, n50 would otherwise get
    // a comma and the list would run on into whatever follows.
    text += n == to ? "\n" : n % per_line == 0 ? ",\n" : " ";
  }
  return text;
}

TEST(NamePanel, NumberTexts) {
  // The backquote ends the text and is not drawn. Leading blanks go 5, 3, 1 as the number grows to
  // three digits and stay at 1 from there, so a longer number just extends to the right.
  EXPECT_EQ(panel_number_text(1), "     1`");
  EXPECT_EQ(panel_number_text(9), "     9`");
  EXPECT_EQ(panel_number_text(10), "   10`");
  EXPECT_EQ(panel_number_text(99), "   99`");
  EXPECT_EQ(panel_number_text(100), " 100`");
  EXPECT_EQ(panel_number_text(200), " 200`");
  EXPECT_EQ(panel_number_text(1230), " 1230`");
}

TEST(NamePanel, TwentyFifthNameWrapsToRowOneAndGreysTheOldest) {
  ListRun run("variables\n" + numbered_names(1, 50, 10), {});
  ASSERT_EQ(run.t.tables.variable_count, 50);
  // Row r stands at y = 15 * r + 15, which puts name 1 at 30 and name 24 at 375.
  EXPECT_TRUE(run.t.drew(550, 30, 15, name_field("n1")));
  EXPECT_TRUE(run.t.drew(525, 30, 13, "     1"));
  EXPECT_TRUE(run.t.drew(550, 375, 15, name_field("n24")));
  EXPECT_TRUE(run.t.drew(525, 375, 13, "   24"));
  // Name 25: name 1 is erased on row 1, name 2 on row 2 turns dark grey, then 25 is
  // drawn on row 1.
  const std::vector<DrawnMessage>& m = run.t.events.messages;
  auto at = std::find(m.begin(), m.end(), DrawnMessage{550, 30, 0, name_field("n1")});
  ASSERT_NE(at, m.end());
  EXPECT_EQ(std::vector<DrawnMessage>(at, at + 6), (std::vector<DrawnMessage>{
                                                       {550, 30, 0, name_field("n1")},
                                                       {525, 30, 0, "     1"},
                                                       {550, 45, 8, name_field("n2")},
                                                       {525, 45, 8, "     2"},
                                                       {550, 30, 15, name_field("n25")},
                                                       {525, 30, 13, "   25"},
                                                   }));
  // Name 48 on row 24 greys name 25 below the panel; name 49 wraps again.
  EXPECT_TRUE(run.t.drew(550, 390, 8, name_field("n25")));
  EXPECT_TRUE(run.t.drew(550, 375, 15, name_field("n48")));
  EXPECT_TRUE(run.t.drew(550, 30, 0, name_field("n25")));
  EXPECT_TRUE(run.t.drew(550, 45, 8, name_field("n26")));
  EXPECT_TRUE(run.t.drew(550, 30, 15, name_field("n49")));
  // The row of the last name drawn: 50 names less two full rounds of 24 leaves 2.
  EXPECT_EQ(run.t.header().panel.row, 2);
  EXPECT_TRUE(run.t.header().panel.wrapped);
  // On screen, row 1 shows name 49 alone: its pixels match a fresh drawing of it.
  TestPlatform fresh;
  init_graphics(fresh.ui);
  draw_message(fresh.ui, 525, 30, 13, "   49`");
  draw_message(fresh.ui, 550, 30, 15, name_field("n49") + "`");
  for (int y = 30; y < 44; ++y)
    for (int x = 520; x < 640; ++x)
      ASSERT_EQ(run.t.screen.pixel(x, y), fresh.screen.pixel(x, y)) << x << "," << y;
}

// Every name of the list is stored, however many there are; the panel keeps wrapping
// and the numbers take the columns they need.
TEST(VariableList, EveryNameIsStoredWithoutALimit) {
  ListRun run("variables\n" + numbered_names(1, 1230, 10) + "after\n", {});
  EXPECT_EQ(run.t.tables.variable_count, 1230);
  EXPECT_EQ(run.t.tables.variable_names[201], Name("n201"));
  EXPECT_EQ(run.t.tables.variable_names[1230], Name("n1230"));
  // 1230 names at 10 per line make 123 lines, and the header line makes 124.
  EXPECT_EQ(run.t.tables.header_line_count, 124);  // lines are read while they end with a comma
  EXPECT_TRUE(run.next_line_reads("after"));
  bool drawn_9 = false, drawn_99 = false, drawn_100 = false, drawn_230 = false, drawn_1230 = false;
  for (const DrawnMessage& m : run.t.events.messages) {
    // Numbers are drawn at column 525 in colour 13; the names, erasures and grey redraws differ in
    // one or the other.
    if (m.x != 525 || m.colour != 13) continue;
    drawn_9 |= m.text == "     9";
    drawn_99 |= m.text == "   99";
    drawn_100 |= m.text == " 100";
    drawn_230 |= m.text == " 230";
    drawn_1230 |= m.text == " 1230";
  }
  EXPECT_TRUE(drawn_9 && drawn_99 && drawn_100 && drawn_230 && drawn_1230);
  // Name 1230 stands on panel row 1230 - 51 * 24 = 6, name 1206 erased there.
  EXPECT_TRUE(run.t.drew(550, 15 * 6 + 15, 15, name_field("n1230")));
  EXPECT_TRUE(run.t.drew(550, 15 * 6 + 15, 0, name_field("n1206")));
}

// A name is looked up by its whole 15 characters among any number of stored names.
TEST(VariableList, RepeatsAreFoundAmongManyNames) {
  std::string names = numbered_names(1, 500, 10);
  // Inserted before the final newline, so the last line reads "... n500 n250" and the repeat comes
  // after 500 stored names.
  names.insert(names.size() - 1, " n250");
  // 500 names at 10 per line are 50 lines, and the header line is the 51st. One answer too few
  // would hand "fresh" to a line notice.
  std::vector<std::string> answers(51, "");  // Enter for each line, then the new name
  answers.push_back("fresh");
  ListRun run("variables\n" + names, answers);
  EXPECT_EQ(run.t.tables.variable_count, 501);
  EXPECT_EQ(run.t.tables.variable_names[501], Name("fresh"));
  EXPECT_EQ(variable_number(run.t.tables, Name("n250")), 250);
  EXPECT_EQ(variable_number(run.t.tables, Name("fresh")), 501);
  // The renamed entry took number 501, but there was no name "n501", so the lookup gives 0.
  EXPECT_EQ(variable_number(run.t.tables, Name("n501")), 0);
}

}  // namespace
}  // namespace kelvanto
