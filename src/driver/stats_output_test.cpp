#include "driver/stats_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/run_errors.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

constexpr const char* document = "variables\nx y\nbegin data\n1 2.5\n-3 ^\n";
const std::string old_bytes("old file\r\n\x00\xff", 12);

// The magic bytes each file begins with.
bool is_sav(const std::string& bytes) { return bytes.starts_with("$FL2"); }
bool is_dta(const std::string& bytes) { return bytes.starts_with("<stata_dta>"); }

struct StatsRun {
  TestPlatform t;
  explicit StatsRun(std::vector<std::string> answers = {"doc.txt", "out.dat"}) {
    t.answer(std::move(answers));
    t.files.files["doc.txt"] = document;
    t.session.run_date = "2026-12-22";
  }
  void ask_for(StatsFormat format, const std::string& name) {
    t.session.stats_files.push_back({format, name, {}});
  }
  RunOutcome run(std::vector<std::string> more_answers = {}) {
    more_answers.insert(more_answers.end(), 8, "");  // Enter at every header line and at the end
    t.answer(more_answers);
    return t.run();
  }
  bool shows(const std::string& text) const { return t.events.transcript.find(text) != std::string::npos; }
};

TEST(StatsOutput, NewFilesAppearWithTheCompletedOutput) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  StatsRun r;
  r.ask_for(StatsFormat::sav, "out.sav");
  r.ask_for(StatsFormat::dta, "out.dta");
  const RunOutcome outcome = r.run();
  EXPECT_EQ(outcome.exit_status, EXIT_COMPLETED);
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(r.shows("\n SPSS file will be created: out.sav\n Stata file will be created: out.dta\n"));
  ASSERT_EQ(r.t.files.files.size(), 4u);  // no temporary file left
  EXPECT_TRUE(is_sav(r.t.files.files["out.sav"]));
  EXPECT_TRUE(is_dta(r.t.files.files["out.dta"]));
}

// What the files hold otherwise than the output gives it is among the run's notes, one
// line for each kind with its count and first place.
TEST(StatsOutput, WhatTheFilesHoldOtherwiseIsAmongTheRunsNotes) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  StatsRun r;
  r.t.files.files["doc.txt"] = "variables\nx if\nbegin data\n1 12345678901234567\n2 3\n4 98765432109876543\n";
  r.ask_for(StatsFormat::dta, "out.dta");
  const RunOutcome outcome = r.run();
  EXPECT_EQ(outcome.exit_status, EXIT_COMPLETED);
  EXPECT_EQ(
      outcome.notes,
      (std::vector<std::string>{
          "the Stata file renames 1 variable (first variable 2 (if), named if_): Stata does not take its "
          "name; it keeps its own name as its variable label there",
          "the Stata file out.dta holds 2 values of more than 15 digits as the nearest double, perhaps "
          "rounded (first variable 2 (if) on line 4)"}));
}

// The questions about existing files come right after the output's, in the order the
// command line names the files; each is answered as the syntax file's is.
TEST(StatsOutput, ExistingFilesAreAskedAboutInTheCommandLinesOrder) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  const struct {
    const char* what;
    std::vector<std::string> answers;
    int exit_status;
    bool replaced;
  } cases[] = {
      {"yes to all", {"y", "Y", "y"}, EXIT_COMPLETED, true},
      {"no to the Stata file", {"y", "y", "n"}, EXIT_STOPPED, false},
      {"no to the first", {"n"}, EXIT_STOPPED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StatsRun r;
    r.ask_for(StatsFormat::sav, "old.sav");
    r.t.session.syntax_name = "old.sps";
    r.t.session.syntax_question_at = 1;  // --sav old.sav --syntax old.sps --dta old.dta
    r.ask_for(StatsFormat::dta, "old.dta");
    for (const char* name : {"old.sav", "old.sps", "old.dta"}) r.t.files.files[name] = old_bytes;
    const std::map<std::string, std::string> before = r.t.files.files;
    const RunOutcome outcome = r.run(c.answers);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    const std::string& transcript = r.t.events.transcript;
    const auto sav = transcript.find("The present contents of the SPSS file old.sav will be lost.");
    ASSERT_NE(sav, std::string::npos);
    if (c.answers.size() == 3) {
      const auto sps = transcript.find("The present contents of the syntax file old.sps will be lost.");
      const auto dta = transcript.find("The present contents of the Stata file old.dta will be lost.");
      EXPECT_LT(sav, sps);
      EXPECT_LT(sps, dta);
    }
    if (c.replaced) {
      EXPECT_EQ(r.t.files.files.size(), 5u);
      EXPECT_TRUE(is_sav(r.t.files.files["old.sav"]));
      EXPECT_TRUE(is_dta(r.t.files.files["old.dta"]));
    } else {
      EXPECT_EQ(r.t.files.files, before);
      EXPECT_TRUE(r.shows(c.answers.size() == 1 ? "\n SPSS file kept: old.sav\nStop - Program terminated."
                                                : "\n Stata file kept: old.dta\nStop - Program terminated."));
    }
  }
}

// A run that does not complete leaves every name as it was: a stop, a file that cannot
// be written in the middle of its cases, a value the format cannot hold.
TEST(StatsOutput, NothingIsPutInPlaceByARunThatDoesNotComplete) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  std::string many_cases = "variables\nx y\nbegin data\n";
  for (int k = 0; k < 200; ++k) many_cases += std::to_string(k) + " 2.5\n";
  const std::string huge = "1" + std::string(308, '0');  // 1e308: beyond Stata's doubles
  const struct {
    const char* what;
    std::string document;
    std::size_t output_limit;
    int exit_status;
    std::string error;
  } cases[] = {
      {"an orderly stop in the header", "introduction\nvariables\nx\n", static_cast<std::size_t>(-1),
       EXIT_STOPPED, ""},
      // The output fits; the SPSS file, with 16 bytes a case, does not.
      {"a full disk in the middle of the SPSS file's cases", many_cases, 2500, EXIT_FATAL,
       "cannot write old.sav: No space left on device"},
      {"a value the Stata file cannot hold", "variables\nx y\nbegin data\n1 2\n3 " + huge + "\n",
       static_cast<std::size_t>(-1), EXIT_FATAL,
       "cannot write the Stata file old.dta: the value of variable 2 (y) on line 5 is beyond what the format "
       "holds (Stata's doubles reach 8.988e307)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StatsRun r({"doc.txt", "out.dat", "y", "y", "n", "n"});
    r.ask_for(StatsFormat::sav, "old.sav");
    r.ask_for(StatsFormat::dta, "old.dta");
    r.t.files.files["doc.txt"] = c.document;
    r.t.files.files["old.sav"] = old_bytes;
    r.t.files.files["old.dta"] = old_bytes;
    r.t.files.output_limit = c.output_limit;
    const RunOutcome outcome = r.run();
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(r.t.files.files, (std::map<std::string, std::string>{
                                   {"doc.txt", c.document}, {"old.sav", old_bytes}, {"old.dta", old_bytes}}));
  }
}

TEST(StatsOutput, NamesThatCannotBeTheFilesAreRefused) {
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"doc.txt", "the SPSS file doc.txt is the input document"},
      {"adir", "cannot create adir: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatsRun r;
    r.ask_for(StatsFormat::sav, c.name);
    r.t.files.directories.insert("adir");
    const RunOutcome outcome = r.run();
    EXPECT_EQ(outcome.exit_status, EXIT_FATAL);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(r.t.files.files, (std::map<std::string, std::string>{{"doc.txt", document}}));
    EXPECT_FALSE(r.t.drew(100, 420, 10, " Please wait while data is processed."));
  }
}

// The files' names are refused as the output, typed or as a fallback name.
TEST(StatsOutput, TheFilesAreNoOutputName) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  StatsRun r({"doc.txt", "out.sav", "out.dta", "out.dat", "n"});
  r.ask_for(StatsFormat::sav, "out.sav");
  r.ask_for(StatsFormat::dta, "out.dta");
  r.t.files.files["out.dat"] = "kept";
  r.t.session.spare_output_names = {"out.dta", "other.dat"};
  EXPECT_EQ(r.run().exit_status, EXIT_COMPLETED);
  EXPECT_TRUE(r.shows("\n This is the SPSS file; it cannot be the output file.\n"));
  EXPECT_TRUE(r.shows("\n This is the Stata file; it cannot be the output file.\n"));
  EXPECT_EQ(r.t.files.files["out.dat"], "kept");
  EXPECT_TRUE(r.t.files.files["other.dat"].ends_with("  1 2.5\r\n -3    \r\n"));
  EXPECT_TRUE(is_sav(r.t.files.files["out.sav"]));
}

// The census counted the cases the files were told of; a data pass that hands on
// another number means the document changed.
TEST(StatsOutput, ADifferentCountOfCasesIsTheChangedDocument) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  for (const StatsFormat format : {StatsFormat::sav, StatsFormat::dta}) {
    for (const std::string lines : {"  1\r\n", "  1\r\n  2\r\n  3\r\n"}) {
      SCOPED_TRACE(lines);
      MemoryFiles files;
      std::unique_ptr<OutputFile> file = files.open_output("x");
      StatsDictionary dictionary;
      dictionary.format = format;
      dictionary.line_width = 3;
      dictionary.variables.push_back(
          {1, "x", "", format == StatsFormat::sav ? "F3.0" : "%3.0f", 0, 3, 0, {}});
      StatsWriter writer(dictionary, StatsFacts{"the file x", {}, 2, 4, 1}, *file);
      try {
        const std::string_view group = lines;
        writer.write_line_groups(std::span(&group, 1));
        writer.finish();
        ADD_FAILURE() << "no error";
      } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(), DOCUMENT_CHANGED);
      }
    }
  }
}

// An output line too long to be held goes to the output in pieces; the files read it
// whole, with the values it holds.
TEST(StatsOutput, AnOutputLineWrittenInPiecesIsReadWhole) {
  if (!stats_files_built()) GTEST_SKIP() << "built without ReadStat";
  StatsRun r;
  const std::string zeros(300000, '0');  // a field far wider than a block of the data pass
  r.t.files.files["doc.txt"] = "variables\nx y\nbegin data\n" + zeros + "1 2.5\n-3 ^\n";
  r.ask_for(StatsFormat::dta, "out.dta");
  const RunOutcome outcome = r.run();
  ASSERT_EQ(outcome.exit_status, EXIT_COMPLETED) << outcome.error;
  const std::string& output = r.t.files.files["out.dat"];
  EXPECT_NE(output.find(std::string(300000, ' ') + "1 2.5\r\n"), std::string::npos);
  const std::string& dta = r.t.files.files["out.dta"];
  ASSERT_TRUE(is_dta(dta));
  // The cases' values as the file stores them, doubles in its byte order.
  const auto stored = [&](double value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return dta.find(bytes) != std::string::npos;
  };
  for (double value : {1.0, 2.5, -3.0}) EXPECT_TRUE(stored(value)) << value;
}

}  // namespace
}  // namespace kelvanto
