/*
 * Runs whole conversions on an in-memory platform and checks the syntax file they leave, the
 * questions and refusals shown on the text screen, and the exit status, error and notes. Each test
 * sets up a SyntaxRun, adds files or limits through its platform, and then runs it. Many tests
 * compare the complete map of files, so a stray temporary file or a half-made output fails them as
 * surely as wrong contents do.
 */
#include "driver/syntax_output.h"

#include <gtest/gtest.h>

#include <map>

#include "base/run_errors.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

constexpr const char* document = "variables\nx y\nbegin data\n1 2.5\n-3 ^\n";
// The conversion of document: x fills columns 1 to 3 and y columns 4 to 7, so 1 and 2.5 become "
// 1 2.5". The ^ of the second case leaves its four columns blank.
constexpr const char* converted =
    "x                (1-3)\r\ny                (4-7)\r\nbegin data\r\n  1 2.5\r\n -3    \r\n";
// The length is given because the text holds a zero byte, at which a plain C string would end: 10
// letters and blanks, CR, LF and two more bytes make 14.
const std::string old_syntax("old syntax\r\n\x00\xff", 14);

// Answers are used up in the order they are queued: the constructor's first, then those a test
// queues itself, then those of run(). A test must therefore list them in the order the program
// asks.
struct SyntaxRun {
  TestPlatform t;
  explicit SyntaxRun(const std::string& syntax_name,
                     std::vector<std::string> answers = {"doc.txt", "out.dat"}) {
    t.answer(std::move(answers));
    t.files.files["doc.txt"] = document;
    t.session.syntax_name = syntax_name;
    t.session.run_date = "2026-12-22";
  }
  RunOutcome run(std::vector<std::string> more_answers = {}) {
    more_answers.insert(more_answers.end(), 8, "");  // Enter at every header line and at the end
    t.answer(more_answers);
    return t.run();
  }
  bool shows(const std::string& text) const { return t.events.transcript.find(text) != std::string::npos; }
};

TEST(SyntaxOutput, ANewSyntaxFileAppearsWithTheCompletedOutput) {
  SyntaxRun r("out.sps");
  const RunOutcome outcome = r.run();
  EXPECT_EQ(outcome.exit_status, EXIT_COMPLETED);
  // The names x and y need no renaming, so there is nothing to note.
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_TRUE(r.shows("\n Syntax file will be created: out.sps\n"));
  ASSERT_EQ(r.t.files.files.size(), 3u);  // no temporary file left
  EXPECT_EQ(r.t.files.files["out.dat"], converted);
  // SKIP=3 passes over the two variable lines and "begin data" at the head of the output. The
  // number in brackets is the count of decimals: 0 for x, and 1 for y because of 2.5.
  EXPECT_EQ(r.t.files.files["out.sps"],
            "* PSPP syntax written by kelvanto on 2026-12-22: reads the conversion of doc.txt.\r\n"
            "* Blank fields are read as missing values.\r\n"
            "PRESERVE.\r\n"
            "SET BLANKS=SYSMIS.\r\n"
            "DATA LIST FILE='out.dat' FIXED RECORDS=1 SKIP=3\r\n"
            "  /x 1-3 (0)\r\n"
            "   y 4-7 (1).\r\n"
            "EXECUTE.\r\n"
            "RESTORE.\r\n");
}

// The output named only when it is first written (the overwrite question not answered
// yes) is the file the syntax reads.
TEST(SyntaxOutput, ReadsTheFallbackOutput) {
  // The "n" declines to overwrite out.dat, which sends the run to the spare name.
  SyntaxRun r("out.sps", {"doc.txt", "out.dat", "n"});
  r.t.files.files["out.dat"] = "kept";
  r.t.session.spare_output_names = {"other.dat"};
  EXPECT_EQ(r.run().exit_status, EXIT_COMPLETED);
  EXPECT_EQ(r.t.files.files["out.dat"], "kept");
  EXPECT_EQ(r.t.files.files["other.dat"], converted);
  EXPECT_NE(r.t.files.files["out.sps"].find("DATA LIST FILE='other.dat' "), std::string::npos);
}

// An existing syntax file is replaced only after yes, and only by a completed run; any
// other answer ends the run before anything is read, with every file as it was.
TEST(SyntaxOutput, AnExistingSyntaxFileIsReplacedOnlyAfterYesByACompletedRun) {
  const struct {
    const char* what;
    std::vector<std::string> answers;
    int exit_status;
    const char* error;
    bool replaced;
  } cases[] = {
      {"yes", {"y"}, EXIT_COMPLETED, "", true},
      {"Yes, first character", {"Yes please"}, EXIT_COMPLETED, "", true},
      {"no", {"n"}, EXIT_STOPPED, "", false},
      {"an empty answer", {""}, EXIT_STOPPED, "", false},
      {"input that ends at the question", {}, EXIT_FATAL, "input ended", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SyntaxRun r("old.sps");
    r.t.files.files["old.sps"] = old_syntax;
    // Queued after the two names, since the syntax file's question follows the choice of the
    // output.
    r.t.answer(c.answers);
    // The case without answers must not go through run(): its blank lines would answer the
    // question and stop the run in order, where this case needs the input to end there.
    const RunOutcome outcome = c.answers.empty() ? r.t.run() : r.run();
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(r.shows("\n The present contents of the syntax file old.sps will be lost.\n"));
    if (c.replaced) {
      EXPECT_EQ(r.t.files.files.size(), 3u);
      EXPECT_EQ(r.t.files.files["out.dat"], converted);
      EXPECT_TRUE(r.t.files.files["old.sps"].starts_with("* PSPP syntax written by kelvanto"));
    } else {
      // No out.dat here: the output was already named, but a run that ends at this question leaves
      // nothing under that name.
      EXPECT_EQ(r.t.files.files,
                (std::map<std::string, std::string>{{"doc.txt", document}, {"old.sps", old_syntax}}));
      // Input that ends is a fatal error and not an orderly stop, so the message about the kept
      // file is expected only of the stopped cases.
      if (c.exit_status == EXIT_STOPPED) {
        EXPECT_TRUE(r.shows("\n Syntax file kept: old.sps\nStop - Program terminated."));
        EXPECT_FALSE(r.t.drew(100, 420, 10, " Please wait while data is processed."));
      }
    }
  }
}

// A run that does not complete, or whose syntax cannot be written, leaves both names as
// they were.
TEST(SyntaxOutput, NothingIsPutInPlaceByARunThatDoesNotComplete) {
  const struct {
    const char* what;
    // Inside the table's rows, document still means the constant above; this field is reached only
    // as c.document.
    std::string document;
    // The largest std::size_t stands for no limit. With 100, the output of about 80 bytes can be
    // written, and the failure comes in the syntax that follows it.
    std::size_t output_limit;
    int exit_status;
    const char* error;
  } cases[] = {
      {"an orderly stop in the header", "introduction\nvariables\nx\n", static_cast<std::size_t>(-1),
       EXIT_STOPPED, ""},
      // The output fits; the syntax, many times longer, does not.
      {"a full disk while the syntax is written", document, 100, EXIT_FATAL,
       "cannot write old.sps: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The "y" agrees to replace old.sps, so it is the failed run and not a refusal that must keep
    // the old bytes.
    SyntaxRun r("old.sps", {"doc.txt", "out.dat", "y", "n", "n"});
    r.t.files.files["doc.txt"] = c.document;
    r.t.files.files["old.sps"] = old_syntax;
    r.t.files.output_limit = c.output_limit;
    const RunOutcome outcome = r.run();
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.error, c.error);
    // The output must be missing as well, even where it had been written in full before the syntax
    // failed.
    EXPECT_EQ(r.t.files.files,
              (std::map<std::string, std::string>{{"doc.txt", c.document}, {"old.sps", old_syntax}}));
  }
}

TEST(SyntaxOutput, NamesThatCannotBeTheSyntaxFileAreRefusedBeforeTheRun) {
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"doc.txt", "the syntax file doc.txt is the input document"},
      {"adir", "cannot create adir: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxRun r(c.name);
    // The directory exists in both cases but matters only to the second, whose name it bears.
    r.t.files.directories.insert("adir");
    const RunOutcome outcome = r.run();
    EXPECT_EQ(outcome.exit_status, EXIT_FATAL);
    EXPECT_EQ(outcome.error, c.error);
    // Only the document is left, so the refusal also keeps the new output from appearing.
    EXPECT_EQ(r.t.files.files, (std::map<std::string, std::string>{{"doc.txt", document}}));
    EXPECT_FALSE(r.t.drew(100, 420, 10, " Please wait while data is processed."));
  }
}

// The syntax file's name is refused as the output, typed or as a fallback name, as the
// document's is.
TEST(SyntaxOutput, TheSyntaxFileIsNoOutputName) {
  // The typed out.sps is refused and the name asked for again; out.dat exists and is declined with
  // "n"; the spare out.sps is refused in its turn, which leaves other.dat.
  SyntaxRun r("out.sps", {"doc.txt", "out.sps", "out.dat", "n"});
  r.t.files.files["out.dat"] = "kept";
  r.t.session.spare_output_names = {"out.sps", "other.dat"};
  EXPECT_EQ(r.run().exit_status, EXIT_COMPLETED);
  EXPECT_TRUE(r.shows("\n This is the syntax file; it cannot be the output file.\n"));
  // Counts every showing of the message, as one search would not tell the typed refusal from the
  // spare name's. Starting again at at + 1 steps past the match just found.
  int refusals = 0;
  for (auto at = r.t.events.transcript.find("This is the syntax file"); at != std::string::npos;
       at = r.t.events.transcript.find("This is the syntax file", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(r.t.files.files["out.dat"], "kept");
  EXPECT_EQ(r.t.files.files["other.dat"], converted);
  EXPECT_NE(r.t.files.files["out.sps"].find("DATA LIST FILE='other.dat' "), std::string::npos);
}

// 1st begins with a digit and TO is a keyword of the syntax, so both names are changed. They share
// a single note, which gives the count and only the first of them.
TEST(SyntaxOutput, WhatTheSyntaxReadsOtherwiseIsAmongTheRunsNotes) {
  SyntaxRun r("out.sps");
  r.t.files.files["doc.txt"] = "variables\n1st to\nbegin data\n1 2\n";
  const RunOutcome outcome = r.run();
  EXPECT_EQ(outcome.exit_status, EXIT_COMPLETED);
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_EQ(
      outcome.notes[0],
      "the syntax file renames 2 variables that PSPP would not take (first: variable 1, 1st as v1st); their "
      "own names are their variable labels");
}

}  // namespace
}  // namespace kelvanto
