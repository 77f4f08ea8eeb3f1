#include "driver/file_dialog.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

struct DialogTest : ::testing::Test {
  TestPlatform t;
  void SetUp() override { t.files.files["survey.txt"] = "variables\nx\nbegin data\n1\n"; }
};

TEST_F(DialogTest, AsksUntilTheDocumentExistsThenCreatesTheOutput) {
  t.answer({"", "nosuch.txt", "survey.txt", "out.dat"});
  select_files(t.session);
  // Four empty lines before each data-file prompt; the answers echo behind the prompts.
  EXPECT_EQ(t.text_row(4), "Enter name of data file:");
  EXPECT_EQ(t.text_row(5), " File not found:");
  EXPECT_NE(t.events.transcript.find("\n File not found:                 \n"), std::string::npos);
  EXPECT_EQ(t.text_row(10), "Enter name of data file:   nosuch.txt");
  EXPECT_EQ(t.text_row(11), " File not found: nosuch.txt");
  EXPECT_NE(t.events.transcript.find("\n File not found: nosuch.txt      \n"), std::string::npos);
  EXPECT_EQ(t.text_row(16), "Enter name of data file:   survey.txt");
  EXPECT_EQ(t.text_row(17), "Enter name of output file:   out.dat");
  EXPECT_NE(t.events.transcript.find("\n File will be created: out.dat         "), std::string::npos);
  ASSERT_TRUE(t.session.document);
  ASSERT_TRUE(t.session.output);
  EXPECT_FALSE(t.session.output_pending());
  EXPECT_EQ(t.files.files.count("out.dat"), 1u);
}

TEST_F(DialogTest, NamesAreTakenWholeAndTrimmed) {
  t.files.files["a-rather-long-document-name.txt"] = "variables\n";
  t.answer({"  a-rather-long-document-name.txt  ", "another-long-output-name.dat"});
  select_files(t.session);
  EXPECT_TRUE(t.session.document);
  EXPECT_EQ(t.files.files.count("another-long-output-name.dat"), 1u);
  EXPECT_NE(t.events.transcript.find("\n File will be created: another-long-output-name.dat"), std::string::npos);
}

struct OverwriteCase {
  const char* answer;
  bool opened;
};

TEST_F(DialogTest, OverwriteAnswerOnlyTheFirstCharacterCounts) {
  for (OverwriteCase c : {OverwriteCase{"y", true}, {"Y", true}, {"yes", true}, {"n", false}, {"", false},
                          {" y", false}}) {
    TestPlatform p({"survey.txt", "old.dat", c.answer});
    p.files.files["survey.txt"] = "variables\n";
    p.files.files["old.dat"] = "old contents";
    select_files(p.session);
    EXPECT_NE(p.events.transcript.find("\n\n The present contents of old.dat          will be lost.\n"
                                       "                                   Okay? (Y or N): "),
              std::string::npos);
    EXPECT_EQ(bool(p.session.output), c.opened) << c.answer;
    EXPECT_EQ(p.session.output_pending(), !c.opened) << c.answer;
    EXPECT_EQ(p.files.files["old.dat"], c.opened ? "" : "old contents") << c.answer;
  }
}

TEST_F(DialogTest, UnopenedOutputTakesTheNextArgumentWhenFirstWritten) {
  t.files.files["old.dat"] = "old";
  t.session.spare_output_names = {"  ", "from-argument.dat"};
  t.answer({"survey.txt", "old.dat", "n"});
  select_files(t.session);
  write_output_line(t.session, "first");
  t.session.output->close();
  EXPECT_EQ(t.files.files["from-argument.dat"], "first\r\n");
  EXPECT_EQ(t.files.files["old.dat"], "old");
}

TEST_F(DialogTest, UnopenedOutputWithoutArgumentsAsksUnit2UntilNotBlank) {
  t.files.files["old.dat"] = "old";
  t.answer({"survey.txt", "old.dat", "N", "", "   ", "typed.dat"});
  select_files(t.session);
  write_output_line(t.session, "x");
  t.session.output->close();
  EXPECT_NE(t.events.transcript.find("\nFile name missing or blank - please enter file name\nUNIT 2? \nUNIT 2?    \nUNIT 2? typed.dat"),
            std::string::npos);
  EXPECT_EQ(t.files.files["typed.dat"], "x\r\n");
}

TEST_F(DialogTest, BlankOutputNameIsCreatedThroughTheFallback) {
  t.session.spare_output_names = {"arg.dat"};
  t.answer({"survey.txt", ""});
  select_files(t.session);
  EXPECT_NE(t.events.transcript.find("\n File will be created:                 "), std::string::npos);
  EXPECT_EQ(t.files.files.count("arg.dat"), 1u);
}

TEST_F(DialogTest, TheInputDocumentIsNeverTheOutput) {
  t.answer({"survey.txt", " survey.txt", "out.dat"});
  select_files(t.session);
  EXPECT_NE(t.events.transcript.find("This is the input document"), std::string::npos);
  EXPECT_EQ(t.files.files["survey.txt"], "variables\nx\nbegin data\n1\n");
  EXPECT_EQ(t.files.files.count("out.dat"), 1u);

  TestPlatform p({"survey.txt", "old.dat", "n", "survey.txt", "typed.dat"});
  p.files.files["survey.txt"] = "doc";
  p.files.files["old.dat"] = "old";
  p.session.spare_output_names = {"survey.txt"};
  select_files(p.session);
  write_output_line(p.session, "x");
  p.session.output->close();
  EXPECT_EQ(p.files.files["survey.txt"], "doc");
  EXPECT_EQ(p.files.files["typed.dat"], "x\r\n");
}

TEST_F(DialogTest, InputThatEndsAtAQuestionIsFatal) {
  t.answer({"nosuch.txt"});
  EXPECT_THROW(select_files(t.session), FatalError);
}

}  // namespace
}  // namespace kelvanto
