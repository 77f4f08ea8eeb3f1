/*
 * Feeds label lines to the list parser and compares the label tables, the notices and the lines
 * consumed from the document. A ParseRun prepares the tables and the open document, then parses
 * from the "{" of its text; further lines are read only when the list goes on. The tables outlive
 * a parse, so a second one in the same run adds to them. The single-line cases come first, then
 * continuation lines, the ends of the document and a very long list.
 */
#include "document/label_list.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "testing/label_test_support.h"
#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

// The parser goes by end and ends_with_comma and not by the length of the text, so both must be
// set along with it.
document_line make_line(std::string_view text) {
  document_line line;
  line.text = std::string(text);
  find_last_non_blank(line.view(), line.end, line.ends_with_comma);
  return line;
}

constexpr int X = 1;
// The count starts at the label line itself, so a notice about it says 7 and the first
// continuation line is 8.
constexpr int CURRENT_LINE = 7;

// Parses one label line for variable x (number 1 of three) from its "{"; the document
// holds the lines after it, for lists that go on.
struct ParseRun {
  TestPlatform t;
  document_line line;
  // Holds references to t and line, so it must be declared after both.
  LabelLine label_line{t.header(), t.tables, line};
  bool stored = false;
  bool stopped = false;
  int position = 0;

  explicit ParseRun(std::string_view text, const std::string& following = "", int v = X) {
    init_graphics(t.ui);
    define_variables(t.tables, {"x", "y", "z"});
    t.tables.header_line_count = CURRENT_LINE;
    // The document must be open before the parse, which may read on from it.
    t.open_document("doc.txt", following);
    parse(text, v);
  }
  // May be called again on the same run: the flags of the line start afresh, while the labels
  // already in the tables stay.
  void parse(std::string_view text, int v) {
    line = make_line(text);
    label_line.continued = false;
    label_line.begin_data_read = false;
    // Columns count from 1: in "x {1" the "{" is at index 2, hence column 3. The scan steps
    // forward before it reads, so column 4 is the first one looked at.
    position = static_cast<int>(text.find('{')) + 1;
    try {
      parse_label_list(label_line, v, position, stored);
    } catch (const RunStopped&) {
      stopped = true;
    }
  }
  std::vector<Label> labels(int v = X) const { return labels_of(t.tables, v); }
  // The colour is kept in front of the text because the premature-end message can be drawn at this
  // same place, in 14 instead of 12.
  std::vector<std::string> notices() const {
    std::vector<std::string> result;
    for (const DrawnMessage& m : t.events.messages)
      if (m.x == 100 && m.y == 400) result.push_back(std::to_string(m.colour) + ":" + m.text);
    return result;
  }
};

// A label gets its slot as soon as its code is read. An empty text closed by a quote or "}" gives
// the slot back, but one cut short by the end of the line keeps it, so "x {1 =" leaves a total of
// 1 with stored false.
TEST(LabelList, ParsesTheListsOfOneLine) {
  const std::string no_equals = "12: No '=' found on line  7";
  const std::string too_large = "12: Label code too large on line  7";
  struct Case {
    std::string text;
    std::vector<Label> labels;
    bool stored;
    int total;
    std::vector<std::string> notices;
  };
  const std::vector<Label> male_female = {{1, "male"}, {2, "female"}};
  // A missing "=" makes the search run on: in "2 'b', 3 = c" it stops at the "=" after 3, so code
  // 2 gets "c". A blank after a zero does not end a code, which makes "0 7" read as 7. A closing
  // quote leads on to the next code, so the "}" in "'a'} 2 = b" is passed over. In the label with
  // \xE2\x82\xAC, 13 letters and two bytes fill the 15 places; the third byte does not fit, and
  // the two are blanked.
  for (const Case& c : std::vector<Case>{
           {"sex {1 = 'male', 2 = 'female'}", male_female, true, 2, {}},
           {"sex {1 = \"male\", 2 = \"female\"}", male_female, true, 2, {}},
           {"sex {1=male,2=female}", male_female, true, 2, {}},
           {"sex {1 = male 2 = female}", male_female, true, 2, {}},
           {"age {1 = 'a very long label text'}", {{1, "a very long lab"}}, true, 1, {}},
           {"x {1 = \"it's\"}", {{1, "it's"}}, true, 1, {}},
           {"x {1 = 'a, b'}", {{1, "a, b"}}, true, 1, {}},  // a comma inside quotes is text
           {"x {1 = \"yes, daily\", 2 = \"yes, occasionally\"}",
            {{1, "yes, daily"}, {2, "yes, occasional"}},
            true,
            2,
            {}},
           {"x {1 = ''}", {}, false, 0, {}},
           {"x {1 = '', 2 = 'b'}", {{2, "b"}}, true, 1, {}},
           {"x {1 = }", {}, false, 0, {}},
           {"x {}", {}, false, 0, {}},
           {"x {1 = a, 2 =}", {{1, "a"}}, true, 1, {}},
           {"x {1 = a, 2 =", {{1, "a"}, {2, ""}}, true, 2, {}},
           {"x {1 =", {{1, ""}}, false, 1, {}},  // the slot stays counted
           {"x {1 'one'}", {}, false, 0, {no_equals}},
           {"x {1 = a, 2 'b'}", {{1, "a"}}, true, 1, {no_equals}},
           {"x {3 = c, 1 = a, 2 = b}", {{3, "c"}, {1, "a"}, {2, "b"}}, true, 3, {}},
           {"x {-1 = negative}", {{-1, "negative"}}, true, 1, {}},
           {"sex {1 = 'male', 2 = 'female', -9 = \"refused\"}",
            {{1, "male"}, {2, "female"}, {-9, "refused"}},
            true,
            3,
            {}},
           {"x {- 9 = a, x-8 = b}", {{9, "a"}, {-8, "b"}}, true, 2, {}},  // only a minus right before the
                                                                          // digits
           {"x {-2147483647 = low, -2147483648 = over}", {{-2147483647, "low"}}, true, 1, {too_large}},
           {"x {1 = 'a'} 2 = b", {{1, "a"}, {2, "b"}}, true, 2, {}},
           {"x {1 = a, 2 'b', 3 = c}", {{1, "a"}, {2, "c"}}, true, 2, {}},
           {"x {07 = a, 0 7 = b, 1.5 = c}", {{7, "a"}, {7, "b"}, {1, "c"}}, true, 3, {}},
           {"x {1 = \"'a' b\"}", {{1, "a"}}, true, 1, {}},  // either quote closes now
           {"x {1 = \tx}", {{1, "\tx"}}, true, 1, {}},      // a tab is text
           {"x {1 = ',}", {{1, ",}"}}, true, 1, {}},        // an open quote ends with its line
           {"x {1 = 'abcdefghijklm\xE2\x82\xAC'}", {{1, "abcdefghijklm"}}, true, 1, {}},  // no cut character
           {"x {2147483647 = max, 2147483648 = over, 3 = c}", {{2147483647, "max"}}, true, 1, {too_large}},
           {"x {99999999999999999999 = a}", {}, false, 0, {too_large}},
       }) {
    ParseRun run(c.text);
    EXPECT_EQ(run.labels(), c.labels) << c.text;
    EXPECT_EQ(run.stored, c.stored) << c.text;
    EXPECT_EQ(run.t.tables.label_total, c.total) << c.text;
    EXPECT_EQ(run.notices(), c.notices) << c.text;
    // None of these lines ends with a comma, so the document is not touched.
    EXPECT_EQ(run.t.tables.header_line_count, CURRENT_LINE) << c.text;
    EXPECT_FALSE(run.label_line.continued) << c.text;
  }
}

// The empty label of x takes slot 2 and gives it back, but label_first stays at 2. That remains
// right because the next label of x lands in the same slot, after the one of y.
TEST(LabelList, TakenBackLabelsLeaveOtherVariablesAlone) {
  ParseRun run("y {5 = e}", "", 2);
  run.parse("x {1 = '', 2 = 'b'}", X);
  EXPECT_EQ(run.labels(2), (std::vector<Label>{{5, "e"}}));
  EXPECT_EQ(run.labels(X), (std::vector<Label>{{2, "b"}}));
  EXPECT_EQ(run.t.tables.label_first[X], 2);
  EXPECT_EQ(run.t.tables.label_total, 2);
}

TEST(LabelList, ListsGoOnOverCommaTerminatedLines) {
  struct Case {
    std::string text;
    std::string following;
    std::vector<Label> labels;
    // The begin-data line counts as taken although it is not parsed.
    int lines_taken;
    bool begin_data_read;
    std::string next_line;  // what the document delivers after the parse
  };
  for (const Case& c : std::vector<Case>{
           {"x {1 = a,", "2 = b,\n  3 = 'c c'}\nnext\n", {{1, "a"}, {2, "b"}, {3, "c c"}}, 2, false, "next"},
           {"x {1 = 'a', 2,", "= b}\nnext\n", {{1, "a"}, {2, "b"}}, 1, false, "next"},
           {"x {1 =,", "male}\nnext\n", {{1, "male"}}, 1, false, "next"},
           {"x {1 = a,", ",\n2 = b}\nnext\n", {{1, "a"}, {2, "b"}}, 2, false, "next"},
           {"x {1 = a,", "\n2 = b}\n", {{1, "a"}}, 1, false, "2 = b}"},  // a blank line does not go on
           {"x {1 = a,", "begin data\n1 2\n", {{1, "a"}}, 1, true, "1 2"},
           {"x {1 = a,", "BEGIN DATA\n1 2\n", {{1, "a"}}, 1, true, "1 2"},
           {"x {1 = a}, 2 = b", "next\n", {{1, "a"}}, 0, false, "next"},  // the list has ended
       }) {
    ParseRun run(c.text, c.following);
    EXPECT_EQ(run.labels(), c.labels) << c.text << " / " << c.following;
    EXPECT_EQ(run.t.tables.header_line_count, CURRENT_LINE + c.lines_taken) << c.text << " / " << c.following;
    EXPECT_EQ(run.label_line.continued, c.lines_taken > 0) << c.text << " / " << c.following;
    EXPECT_EQ(run.label_line.begin_data_read, c.begin_data_read) << c.text << " / " << c.following;
    // Shows that the parse read no line too many: after a blank line, which has no comma to go on
    // from, "2 = b}" is still there to be read.
    EXPECT_EQ(next_document_line(*run.t.session.document).substr(0, c.next_line.size()), c.next_line)
        << c.text << " / " << c.following;
    EXPECT_TRUE(run.notices().empty()) << c.text << " / " << c.following;
  }
}

TEST(LabelList, ContinuationLinesAreShownAndNumberTheNotices) {
  ParseRun run("x {1 = a,", "2 'b'\n");
  EXPECT_TRUE(run.t.drew(50, 75, 15, " Line #  8:"));
  EXPECT_TRUE(run.t.drew(50, 90, 14, "2 'b' "));
  EXPECT_EQ(run.notices(), (std::vector<std::string>{"12: No '=' found on line  8"}));
  EXPECT_EQ(run.labels(), (std::vector<Label>{{1, "a"}}));
}

TEST(LabelList, MissingEqualsBeforeTheBeginDataLineNamesTheLabelLine) {
  ParseRun run("x {1 = a, 2,", "begin data\n");
  // The begin-data line raises the count to 8, but the search takes over a new line number only
  // from a line it goes on to search, so the notice keeps 7.
  EXPECT_EQ(run.notices(), (std::vector<std::string>{"12: No '=' found on line  7"}));
  EXPECT_TRUE(run.label_line.begin_data_read);
  EXPECT_EQ(run.labels(), (std::vector<Label>{{1, "a"}}));
}

TEST(LabelList, EndOfFileInAContinuationStops) {
  // The comma ends the text "a", so the document runs out during the search for the next code.
  ParseRun run("x {1 = a,", "");
  EXPECT_TRUE(run.stopped);
  EXPECT_TRUE(run.t.drew(100, 400, 14, " Premature end of file; no data."));
  EXPECT_EQ(run.t.tables.header_line_count, CURRENT_LINE);
}

// The document ends where the text of a label was to go on: this stop has its own
// place on the screen, apart from the section's.
TEST(LabelList, EndOfFileWhileALabelTextGoesOnStopsAtItsOwnPlace) {
  // A comma before any character of the text is passed over, so the text is still being sought
  // when the document ends.
  ParseRun run("x {1 = ,", "");
  EXPECT_TRUE(run.stopped);
  EXPECT_TRUE(run.t.drew(400, 100, 12, " Premature end of file; no data."));
  EXPECT_TRUE(run.notices().empty());
  EXPECT_EQ(run.t.tables.header_line_count, CURRENT_LINE);
}

// No table limit: every label of a list is stored, however many there are.
TEST(LabelList, EveryLabelIsStoredWithoutALimit) {
  std::string list = "x {";
  // A blank alone separates the labels, so the list stays on one line and needs no continuation.
  for (int code = 1; code <= 1200; ++code) list += std::to_string(code) + " = l" + std::to_string(code) + " ";
  list += "}";
  ParseRun run(list);
  EXPECT_TRUE(run.stored);
  EXPECT_EQ(run.t.tables.label_total, 1200);
  EXPECT_EQ(run.t.tables.label_count[X], 1200);
  EXPECT_EQ(run.labels()[1199], (Label{1200, "l1200"}));
  EXPECT_TRUE(run.notices().empty());
}

}  // namespace
}  // namespace kelvanto
