#include "driver/driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <new>

#include "base/run_errors.h"
#include "testing/test_platform.h"
#include "ui/pause_and_stop.h"

namespace kelvanto {
namespace {

TEST(Driver, BannerLayoutOnTheTextScreen) {
  TestPlatform t;  // the input ends at the first question
  RunOutcome outcome = t.run();
  // The fatal error clears the screen; the transcript keeps its lines (as shown, the
  // carriage-control character taken).
  std::vector<std::string> rows;
  std::string& s = t.events.transcript;
  for (std::size_t start = 0, end; start <= s.size(); start = end + 1) {
    end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    rows.push_back(s.substr(start, end - start));
  }
  ASSERT_GE(rows.size(), 17u);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(rows[4], std::string(23, ' ') + "Program Kelvanto");
  EXPECT_EQ(rows[5], std::string(20, ' ') + "Network Utility Program ");
  EXPECT_EQ(rows[6], std::string(20, ' ') + "Version 4.0   July, 1999");
  EXPECT_EQ(rows[7].substr(0, 21), std::string(20, ' ') + "W");
  EXPECT_EQ(rows[8].substr(0, 20), std::string(19, ' ') + "K");
  EXPECT_EQ(rows[9].substr(0, 21), std::string(20, ' ') + "A");
  for (int row = 10; row < 16; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(rows[16], "Enter name of data file:   ");
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(outcome.error, "input ended");
  EXPECT_EQ(t.screen.mode, TEXT_MODE);
}

// An existing output file, confirmed for replacing, keeps its bytes through every end
// of a run but a completed conversion, and no temporary file is left beside it.
TEST(Driver, AnExistingOutputIsReplacedOnlyByACompletedConversion) {
  // Variable b has no data, so the run asks about it between the census and the data
  // pass; the data lines are many times the in-memory files' 64-byte buffers.
  std::string document = "variables\na b\nbegin data\n";
  for (int i = 0; i < 50; ++i) document += std::to_string(1000 + i) + "\n";
  const std::string old_output("old output\r\n\x00\xff", 14);
  const std::vector<std::string> to_the_question = {"doc.txt", "out.dat", "y", "", "", ""};
  const struct {
    const char* what;
    std::string document;
    std::vector<std::string> more_answers;
    std::function<void(TestPlatform&)> fault;
    int exit_status;
    const char* error;
  } cases[] = {
      {"an orderly stop", "introduction\nvariables\nx\n", {"n", "n", ""}, {}, EXIT_STOPPED, ""},
      {"input that ends at a question", document, {}, {}, EXIT_FATAL, "input ended"},
      {"a read error in the data pass",
       document,
       {"n", ""},
       [](TestPlatform& t) {
         // Each offset is read once by the census; the data pass fails at its second 64 bytes.
         auto reads = std::make_shared<std::map<std::uint64_t, int>>();
         t.files.read_fails = [reads](const std::string&, std::uint64_t offset) {
           return ++(*reads)[offset] == 2 && offset >= 128;
         };
       },
       EXIT_FATAL,
       "cannot read doc.txt: Input/output error"},
      {"a full disk in the data pass",
       document,
       {"n", ""},
       [](TestPlatform& t) { t.files.output_limit = 200; },
       EXIT_FATAL,
       "cannot write out.dat: No space left on device"},
      {"a closed window",
       document,
       {"n", ""},
       [](TestPlatform& t) {
         t.input.before_read = [&t] {
           if (t.input.reads == 6) throw FatalError("window closed");  // at the question
         };
       },
       EXIT_FATAL,
       "window closed"},
      {"memory that runs out in the header",
       document,
       {},
       [](TestPlatform& t) {
         t.input.before_read = [&t] {
           if (t.input.reads == 4) throw std::bad_alloc();  // the pause after line 2
         };
       },
       EXIT_FATAL,
       "out of memory while reading line 2 of doc.txt"},
      {"memory that runs out in the data passes",
       document,
       {"n", ""},
       [](TestPlatform& t) {
         t.input.before_read = [&t] {
           if (t.input.reads == 6) throw std::bad_alloc();  // at the question
         };
       },
       EXIT_FATAL,
       "out of memory while reading the data lines of doc.txt"},
      {"a transcript that cannot be written",
       document,
       {"n", ""},
       [](TestPlatform& t) { t.events.transcript_fails = true; },
       EXIT_FATAL,
       "cannot write the transcript to standard output: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t(to_the_question);
    t.answer(c.more_answers);
    t.files.files["doc.txt"] = c.document;
    t.files.files["out.dat"] = old_output;
    if (c.fault) c.fault(t);
    const RunOutcome outcome = t.run();
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(t.drew(100, 385, 13, " Processing is complete. Press enter to end."));
    EXPECT_EQ(t.files.files,
              (std::map<std::string, std::string>{{"doc.txt", c.document}, {"out.dat", old_output}}));
  }

  TestPlatform t(to_the_question);
  t.answer({"n", ""});
  t.files.files["doc.txt"] = document;
  t.files.files["out.dat"] = old_output;
  EXPECT_EQ(t.run().exit_status, EXIT_COMPLETED);
  EXPECT_TRUE(t.drew(100, 385, 13, " Processing is complete. Press enter to end."));
  EXPECT_EQ(t.files.files.size(), 2u);
  std::string converted = "a                (1-5)\r\nb                (6-7)\r\nbegin data\r\n";
  // The lines hold no value of b, so its field is blank.
  for (int i = 0; i < 50; ++i) converted += " " + std::to_string(1000 + i) + "  \r\n";
  EXPECT_EQ(t.files.files["out.dat"], converted);
}

// A document that ends before its data where a line would have been a keyword in lower
// case: after the stop, one note names the first such line. The keywords of the name
// list and those the document knows where they stand are no such line.
TEST(Driver, AStopAtTheEndOfTheDocumentNamesAKeywordInOtherLetterCase) {
  const struct {
    std::string document;
    std::string note;  // empty: none
  } cases[] = {
      {"variables\nx\nBEGIN DATA\n1\n2\n", "line 3 reads \"BEGIN DATA\""},
      {"variables\nx\n\nVALUE LABELS:\nx {1 = a}\nBEGIN DATA\n1\n", "line 4 reads \"VALUE LABELS:\""},
      {"variables\nx\nvalue labels\nx {1 = a,\nBegin DATA\n", "line 5 reads \"Begin DATA\""},
      {"variables\nx\nbegin DATA of the survey, as the field office wrote it\n1\n",
       "line 3 reads \"begin DATA of the survey, as the field o...\""},
      // A cut that would split a character of two bytes (\xc3\xa9) keeps it whole.
      {"variables\nx\nBEGIN DATA of the survey, taken in the \xc3\xa9t\xc3\xa9\n",
       "line 3 reads \"BEGIN DATA of the survey, taken in the ...\""},
      {"variables\nx\nbegin  data\n1\n", ""},
      {"variables\nx,\nbegin data\n1\n", ""},
      {"variables\nx\nValue Labels\nx {1 = a}\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    TestPlatform t({"doc.txt", "out.dat"});
    t.answer(std::vector<std::string>(20, ""));
    t.files.files["doc.txt"] = c.document;
    const RunOutcome outcome = t.run();
    EXPECT_EQ(outcome.exit_status, EXIT_STOPPED);
    EXPECT_TRUE(t.drew(100, 400, 14, " Premature end of file; no data."));
    const std::vector<std::string> expected =
        c.note.empty() ? std::vector<std::string>{}
                       : std::vector<std::string>{c.note + "; the keywords are written in lower case"};
    EXPECT_EQ(outcome.notes, expected);
    EXPECT_EQ(outcome.error, "");
  }
}

// One line per kind of loss, in a fixed order, with the count in the right number.
TEST(Driver, LossNotesAgreeWithTheirCounts) {
  RunTables tables;
  EXPECT_TRUE(loss_notes(tables).empty());
  const auto note = [](std::int64_t count, std::int64_t line, std::string first) {
    return LossNote{count, line, std::move(first)};
  };
  tables.data_losses[EMPTY_FIELD] = note(1, 4, "");
  tables.data_losses[JOINED_BY_LETTER] = note(1, 5, "3.5e3");
  tables.data_losses[JOINED_BY_MINUS] = note(1, 6, "10-20");
  tables.data_losses[QUOTES] = note(1, 7, "");
  tables.data_losses[LEADING_ZERO] = note(1, 8, "01234");
  tables.cut_names = note(1, 2, "respondent_number as respondent_numb");
  tables.cut_labels = note(1, 3, "sex, code 2: \"very dissatisfied\"");
  EXPECT_EQ(
      loss_notes(tables),
      (std::vector<std::string>{
          "1 data line has empty fields between commas (first on line 4); an empty field is no value, so the "
          "values after it belong to the next variables: write ^ for a missing value",
          "1 value holds letters and was read as several values (first on line 5: 3.5e3)",
          "1 value with a minus after a digit was read as several values, the later ones negative (first on "
          "line 6: 10-20)",
          "1 data line holds quotes, which the data section reads as separators (first on line 7)",
          "1 value lost its leading zeros (first on line 8: 01234)",
          "1 variable name was cut to 15 characters (first on line 2: respondent_number as respondent_numb)",
          "1 value label was cut to 15 characters (first: sex, code 2: \"very dissatisfied\")"}));
  tables.data_losses[QUOTES].count = 3;
  tables.data_losses[LEADING_ZERO].count = 2;
  tables.data_losses[EMPTY_FIELD].count = 0;
  const std::vector<std::string> notes = loss_notes(tables);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[2],
            "3 data lines hold quotes, which the data section reads as separators (first on line 7)");
  EXPECT_EQ(notes[3], "2 values lost their leading zeros (first on line 8: 01234)");
}

TEST(PauseAndStop, ReturnsToTextModeWithTheStopMessageAndStatus1) {
  TestPlatform t({"typed text is ignored"});
  t.video.set_video_mode(GRAPHICS_MODE);
  EXPECT_THROW(pause_and_stop(t.ui), RunStopped);
  EXPECT_TRUE(t.drew(100, 415, 13, " Press enter. Screen will clear."));
  EXPECT_EQ(t.screen.mode, TEXT_MODE);
  EXPECT_EQ(t.text_row(0), "Stop - Program terminated.");
  EXPECT_EQ(t.text_row(1), "");
  EXPECT_TRUE(t.input.lines.empty());
}

}  // namespace
}  // namespace kelvanto

namespace kelvanto {
namespace {

// The lines for standard error are reported as soon as the output is in place, before
// the final pause, so that a run ended there has said them; without a place to report
// them they come back in the outcome.
TEST(Driver, TheLinesForStandardErrorComeBeforeTheFinalPause) {
  for (const bool reported : {true, false}) {
    SCOPED_TRACE(reported);
    TestPlatform t({"doc.txt", "out.dat", "", "", ""});
    t.files.files["doc.txt"] = "variables\na\nbegin data\n1 2\n";
    std::vector<std::string> lines;
    bool output_in_place_first = false;
    if (reported)
      t.session.report_note = [&](const std::string& line) {
        lines.push_back(line);
        output_in_place_first = t.files.files.count("out.dat") == 1;
      };
    int reads_at_final_pause = -1;
    t.input.before_read = [&] {
      if (t.drew(100, 385, 13, " Processing is complete. Press enter to end.") && reads_at_final_pause < 0)
        reads_at_final_pause = static_cast<int>(lines.size());
    };
    const RunOutcome outcome = t.run();
    EXPECT_EQ(outcome.exit_status, EXIT_COMPLETED);
    const std::vector<std::string> expected = {
        "1 case had more values than variables (first on line 4); the extra values were not written"};
    EXPECT_EQ(reported ? lines : outcome.notes, expected);
    if (reported) {
      EXPECT_TRUE(outcome.notes.empty());
      EXPECT_TRUE(output_in_place_first);
      EXPECT_EQ(reads_at_final_pause, 1);  // said before the pause waited
    }
  }
}

}  // namespace
}  // namespace kelvanto
