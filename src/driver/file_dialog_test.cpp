/*
 * Runs select_files and write_output_line on in-memory files with scripted answers, then checks
 * the transcript, the files that exist and their contents. Answers are queued beforehand and used
 * up in the order of the questions, so each list spells out one path through the dialog. Expected
 * lines are one blank shorter than those the dialog writes, because the first character is taken
 * as carriage control. An output reaches its name only through close, so the tests look for old
 * contents before that call and new contents after it.
 */
#include "driver/file_dialog.h"

#include <gtest/gtest.h>

#include <set>

#include "base/run_errors.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

// The dialog opens the document but reads none of its lines, so the contents matter only where a
// test checks that they survived.
constexpr const char* document = "variables\nx\nbegin data\n1\n";

// The names of every file the in-memory file system holds, temporary files included.
std::set<std::string> file_names(const MemoryFiles& files) {
  std::set<std::string> names;
  for (const auto& [name, contents] : files.files) names.insert(name);
  return names;
}

bool shows(const TestPlatform& t, const std::string& text) {
  return t.events.transcript.find(text) != std::string::npos;
}

// The search resumes one character after each match, so overlapping matches would count too.
int times_shown(const TestPlatform& t, const std::string& text) {
  int count = 0;
  for (auto at = t.events.transcript.find(text); at != std::string::npos;
       at = t.events.transcript.find(text, at + 1))
    ++count;
  return count;
}

struct DialogTest : ::testing::Test {
  TestPlatform t;
  void SetUp() override { t.files.files["survey.txt"] = document; }
};

TEST_F(DialogTest, AsksUntilTheDocumentExistsThenCreatesTheOutputWhenComplete) {
  // A blank name is refused without a try at opening it, "nosuch.txt" is not found, "survey.txt"
  // opens, and "out.dat" is new and is created at once.
  t.answer({"", "nosuch.txt", "survey.txt", "out.dat"});
  select_files(t.session);
  // Four empty lines before each data-file prompt; the answers echo behind the prompts.
  EXPECT_EQ(t.text_row(4), "Enter name of data file:");
  // A failed round takes six rows: four empty ones, the prompt and the message. The data-file
  // prompts therefore stand on rows 4, 10 and 16, and the output prompt follows directly on row
  // 17.
  EXPECT_EQ(t.text_row(5), " File not found:");
  // text_row gives no trailing blanks, so the padding is checked in the transcript: a blank name
  // is shown as 16 blanks after the one that follows the colon.
  EXPECT_TRUE(shows(t, "\n File not found:                 \n"));
  EXPECT_EQ(t.text_row(10), "Enter name of data file:   nosuch.txt");
  EXPECT_EQ(t.text_row(11), " File not found: nosuch.txt");
  EXPECT_TRUE(shows(t, "\n File not found: nosuch.txt      \n"));
  EXPECT_EQ(t.text_row(16), "Enter name of data file:   survey.txt");
  EXPECT_EQ(t.text_row(17), "Enter name of output file:   out.dat");
  EXPECT_TRUE(shows(t, "\n File will be created: out.dat         "));
  ASSERT_TRUE(t.session.document);
  ASSERT_TRUE(t.session.output);
  EXPECT_FALSE(t.session.output_pending());
  // Only the temporary file exists until the output is complete.
  EXPECT_EQ(t.files.files.count("out.dat"), 0u);
  // The document and the temporary file.
  EXPECT_EQ(file_names(t.files).size(), 2u);
  t.session.output->write_line("line");
  t.session.output->close();
  EXPECT_EQ(file_names(t.files), (std::set<std::string>{"survey.txt", "out.dat"}));
  EXPECT_EQ(t.files.files["out.dat"], "line\r\n");
}

TEST_F(DialogTest, NamesAreTakenWholeAndTrimmed) {
  // At 31 and 28 characters both names exceed the 16 that shorter names are padded to, and neither
  // may be cut. The blanks typed around the first one must go before the file is looked up.
  t.files.files["a-rather-long-document-name.txt"] = "variables\n";
  t.answer({"  a-rather-long-document-name.txt  ", "another-long-output-name.dat"});
  select_files(t.session);
  EXPECT_TRUE(t.session.document);
  EXPECT_TRUE(shows(t, "\n File will be created: another-long-output-name.dat"));
  t.session.output->close();
  EXPECT_EQ(t.files.files.count("another-long-output-name.dat"), 1u);
}

struct OverwriteCase {
  const char* answer;
  bool opened;
};

TEST_F(DialogTest, OverwriteAnswerOnlyTheFirstCharacterCounts) {
  // Unlike a file name, the answer is not trimmed, so " y" counts as a no, and so does an empty
  // answer.
  for (OverwriteCase c :
       {OverwriteCase{"y", true}, {"Y", true}, {"yes", true}, {"n", false}, {"", false}, {" y", false}}) {
    // A platform of its own for each case, so that no file or transcript line carries over from
    // the case before.
    TestPlatform p({"survey.txt", "old.dat", c.answer});
    p.files.files["survey.txt"] = "variables\n";
    p.files.files["old.dat"] = "old contents";
    select_files(p.session);
    EXPECT_TRUE(shows(p,
                      "\n\n The present contents of old.dat          will be lost.\n"
                      "                                   Okay? (Y or N): "));
    // After a no, select_files still returns normally, with a null output that is marked as
    // pending.
    EXPECT_EQ(bool(p.session.output), c.opened) << c.answer;
    EXPECT_EQ(p.session.output_pending(), !c.opened) << c.answer;
    // Confirmed or not, the file keeps its contents until a complete output replaces it.
    EXPECT_EQ(p.files.files["old.dat"], "old contents") << c.answer;
    if (!c.opened) continue;
    p.session.output->write_line("new");
    p.session.output->close();
    EXPECT_EQ(p.files.files["old.dat"], "new\r\n") << c.answer;
  }
}

TEST_F(DialogTest, UnopenedOutputTakesTheNextArgumentWhenFirstWritten) {
  t.files.files["old.dat"] = "old";
  // The blank argument is skipped without a message. No answers are left after "n", so a prompt at
  // this point would end in a fatal error instead of passing unnoticed.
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
  // The complaint is written once, ahead of the loop; a blank answer repeats only the prompt. The
  // fourth blank on the second prompt line belongs to the prompt, the other three are the echoed
  // answer.
  EXPECT_TRUE(shows(
      t, "\nFile name missing or blank - please enter file name\nUNIT 2? \nUNIT 2?    \nUNIT 2? typed.dat"));
  EXPECT_EQ(t.files.files["typed.dat"], "x\r\n");
}

TEST_F(DialogTest, BlankOutputNameIsCreatedThroughTheFallback) {
  t.session.spare_output_names = {"arg.dat"};
  t.answer({"survey.txt", ""});
  select_files(t.session);
  EXPECT_TRUE(shows(t, "\n File will be created:                 "));
  // A blank name goes to the fallback inside select_files, so the output is open before any line
  // is written. Only a declined overwrite puts the opening off.
  ASSERT_TRUE(t.session.output);
  t.session.output->close();
  EXPECT_EQ(t.files.files.count("arg.dat"), 1u);
}

TEST_F(DialogTest, TheInputDocumentIsNeverTheOutput) {
  // The leading blank shows that the name is trimmed before it is compared with the open document.
  t.answer({"survey.txt", " survey.txt", "out.dat"});
  select_files(t.session);
  EXPECT_TRUE(shows(t, "This is the input document"));
  EXPECT_EQ(t.files.files["survey.txt"], document);
  t.session.output->close();
  EXPECT_EQ(t.files.files.count("out.dat"), 1u);

  // The same rule on the fallback path: "survey.txt" is refused first as an argument and again at
  // the "UNIT 2? " prompt, and only "typed.dat" is accepted.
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

// A fallback name that exists gets the overwrite question in the dialog's own words;
// any answer but yes moves on to the next fallback name.
TEST(FallbackName, AnExistingFileIsAskedAboutAndOnlyYesReplacesIt) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;  // after the document, "out.dat" and "n"
    const char* written;               // the file that receives the output
    const char* asked_about;           // shown padded to 16 characters
    // Two where the argument is "out.dat" again: the dialog asked about it once and the fallback
    // asks afresh. In the other cases the dialog's own question is not counted, since asked_about
    // names a different file.
    int times_asked;
  } cases[] = {
      {"argument, yes", {"other.dat", "spare.dat"}, {"y"}, "other.dat", "other.dat       ", 1},
      {"argument, no: the next argument",
       {"other.dat", "spare.dat"},
       {"n"},
       "spare.dat",
       "other.dat       ",
       1},
      {"argument, no: then UNIT 2?", {"other.dat"}, {"", "new.dat"}, "new.dat", "other.dat       ", 1},
      {"the file just refused, no", {"out.dat", "spare.dat"}, {"N"}, "spare.dat", "out.dat         ", 2},
      {"UNIT 2?, yes", {}, {"other.dat", "Y"}, "other.dat", "other.dat       ", 1},
      {"UNIT 2?, no: asked again", {}, {"other.dat", "n", "new.dat"}, "new.dat", "other.dat       ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t({"survey.txt", "out.dat", "n"});
    t.answer(c.answers);
    t.files.files["survey.txt"] = document;
    t.files.files["out.dat"] = "old out";
    t.files.files["other.dat"] = "old other";
    t.session.spare_output_names = c.arguments;
    select_files(t.session);
    write_output_line(t.session, "x");
    t.session.output->close();
    // A leftover answer would mean that an expected question was never asked.
    EXPECT_TRUE(t.input.lines.empty());
    EXPECT_EQ(times_shown(t, std::string("\n\n The present contents of ") + c.asked_about +
                                 " will be lost.\n                                   Okay? (Y or N): "),
              c.times_asked)
        << t.events.transcript;
    EXPECT_EQ(t.files.files[c.written], "x\r\n");
    if (std::string(c.written) != "out.dat") {
      EXPECT_EQ(t.files.files["out.dat"], "old out");
    }
    // The file that receives the output has new contents; a declined one must keep its old bytes.
    if (std::string(c.written) != "other.dat") {
      EXPECT_EQ(t.files.files["other.dat"], "old other");
    }
  }
}

// Names that cannot be used are reported with the reason and asked for again.
TEST(UnusableName, TheDocumentIsAskedForAgainWithTheReason) {
  // The last name has 19 characters, so it is shown without padding and a single blank separates
  // it from the reason.
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"adir", "\n Cannot read: adir             (Is a directory)\n"},
      {"secret.txt", "\n Cannot read: secret.txt       (Permission denied)\n"},
      {"fifo", "\n Cannot read: fifo             (not a regular file)\n"},
      {"loop", "\n Cannot read: loop             (Too many levels of symbolic links)\n"},
      {"a-long-folder-name/", "\n Cannot read: a-long-folder-name/ (Is a directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t({c.name, "survey.txt", "out.dat"});
    t.files.files["survey.txt"] = document;
    t.files.directories = {"adir", "a-long-folder-name/"};
    t.files.devices = {"fifo"};
    t.files.refused = {{"secret.txt", "Permission denied"}, {"loop", "Too many levels of symbolic links"}};
    select_files(t.session);
    // One unbroken match covers the message, the four empty lines and the next prompt, so nothing
    // else can have been written between them.
    EXPECT_TRUE(shows(t, std::string(c.line) + "\n\n\n\nEnter name of data file:   survey.txt\n"))
        << t.events.transcript;
    EXPECT_TRUE(t.session.document);
    EXPECT_TRUE(t.session.output);
  }
}

TEST(UnusableName, TheOutputIsAskedForAgainWithTheReasonAndNoOverwriteQuestion) {
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"adir", "\n Cannot create: adir             (Is a directory)\n"},
      {"/dev/null", "\n Cannot create: /dev/null        (not a regular file)\n"},
      {"nodir/out.dat", "\n Cannot create: nodir/out.dat    (No such file or directory)\n"},
      {"locked/out.dat", "\n Cannot create: locked/out.dat   (Permission denied)\n"},
      {"loop", "\n Cannot create: loop             (Too many levels of symbolic links)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t({"survey.txt", c.name, "out.dat"});
    t.files.files["survey.txt"] = document;
    t.files.directories = {"adir"};
    t.files.devices = {"/dev/null"};
    t.files.refused = {{"nodir/out.dat", "No such file or directory"},
                       {"locked/out.dat", "Permission denied"},
                       {"loop", "Too many levels of symbolic links"}};
    select_files(t.session);
    // The output prompt returns directly after the message, without the four empty lines of the
    // data-file prompt.
    EXPECT_TRUE(shows(t, std::string(c.line) + "Enter name of output file:   out.dat\n"))
        << t.events.transcript;
    // An unusable place is reported before the overwrite question can be reached.
    EXPECT_FALSE(shows(t, "present contents"));
    EXPECT_TRUE(shows(t, " File will be created: out.dat "));
    ASSERT_TRUE(t.session.output);
  }
}

// A name found usable that the file system then refuses (the folder changed, a race)
// is asked for again as well, after the answer yes.
TEST(UnusableName, AFailedCreationAfterYesAsksAgain) {
  // Passes everything on to the in-memory files except the creation of "old.dat". look_at_output
  // still reports that file as existing, so the question is asked and the failure comes only after
  // the yes.
  struct RefusingCreation final : FileServices {
    MemoryFiles& files;
    explicit RefusingCreation(MemoryFiles& inner) : files(inner) {}
    DocumentOpening try_open_document(const std::string& name) override {
      return files.try_open_document(name);
    }
    OutputPlace look_at_output(const std::string& name) override { return files.look_at_output(name); }
    OutputOpening try_open_output(const std::string& name) override {
      if (name == "old.dat") return {nullptr, "Read-only file system"};
      return files.try_open_output(name);
    }
    bool is_open_document(const std::string& name) override { return files.is_open_document(name); }
  };
  TestPlatform t({"survey.txt", "old.dat", "y", "out.dat"});
  t.files.files["survey.txt"] = document;
  t.files.files["old.dat"] = "old";
  RefusingCreation files(t.files);
  // A second session is needed to put the refusing file services in place; it shares the console
  // and events of t, so the transcript is still found there.
  Session session(t.video, t.console, files, t.events);
  select_files(session);
  // A failed creation goes back to the prompt, whereas a no would have left the output pending.
  EXPECT_TRUE(shows(t,
                    "Okay? (Y or N): y\n Cannot create: old.dat          (Read-only file system)\n"
                    "Enter name of output file:   out.dat\n"));
  EXPECT_TRUE(session.output);
  EXPECT_EQ(t.files.files["old.dat"], "old");
}

TEST(UnusableName, FallbackNamesThatCannotBeCreatedMoveOnToTheNext) {
  TestPlatform t({"survey.txt", "out.dat", "n", "adir", "typed.dat"});
  t.files.files["survey.txt"] = document;
  t.files.files["out.dat"] = "old";
  t.files.directories = {"adir"};
  t.files.devices = {"fifo"};
  // Both arguments are used up by refusals, which leads to the prompt; "adir" typed there is
  // refused once more, and the prompt is repeated without the complaint about a missing name.
  t.session.spare_output_names = {"fifo", "adir"};
  select_files(t.session);
  write_output_line(t.session, "x");
  t.session.output->close();
  EXPECT_TRUE(shows(t,
                    "\n Cannot create: fifo             (not a regular file)\n"
                    " Cannot create: adir             (Is a directory)\n"
                    "File name missing or blank - please enter file name\n"
                    "UNIT 2? adir\n"
                    " Cannot create: adir             (Is a directory)\n"
                    "UNIT 2? typed.dat"))
      << t.events.transcript;
  // The search names "adir" because the transcript rightly holds the overwrite question about
  // "out.dat".
  EXPECT_FALSE(shows(t, "present contents of adir"));
  EXPECT_EQ(t.files.files["typed.dat"], "x\r\n");
  EXPECT_EQ(t.files.files["out.dat"], "old");
}

TEST_F(DialogTest, InputThatEndsAtAQuestionIsFatal) {
  // The name is not found and the dialog asks again with no answers left; the error is what ends a
  // loop that otherwise waits for a usable name.
  t.answer({"nosuch.txt"});
  EXPECT_THROW(select_files(t.session), FatalError);
}

}  // namespace
}  // namespace kelvanto
