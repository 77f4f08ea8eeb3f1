// A document that changes between the census and the data pass: the run must end
// with the fatal error, never with a short or mis-laid output that claims success.
#include <gtest/gtest.h>

#include <functional>

#include "base/run_errors.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

// File services whose document calls a hook when it is rewound: the driver rewinds
// it exactly once, after the census and before the data pass.
class RewindHookFiles final : public FileServices {
 public:
  RewindHookFiles(MemoryFiles& files, std::function<void()> on_rewind)
      : files_(files), on_rewind_(std::move(on_rewind)) {}

  DocumentOpening try_open_document(const std::string& name) override {
    DocumentOpening opening = files_.try_open_document(name);
    if (opening.document)
      opening.document = std::make_unique<HookedDocument>(std::move(opening.document), on_rewind_);
    return opening;
  }
  OutputPlace look_at_output(const std::string& name) override { return files_.look_at_output(name); }
  OutputOpening try_open_output(const std::string& name) override { return files_.try_open_output(name); }
  bool is_open_document(const std::string& name) override { return files_.is_open_document(name); }

 private:
  struct HookedDocument final : DocumentFile {
    HookedDocument(std::unique_ptr<DocumentFile> inner, std::function<void()>& hook)
        : inner(std::move(inner)), hook(hook) {}
    bool start_line(LinePiece& piece) override { return inner->start_line(piece); }
    LinePiece next_piece() override { return inner->next_piece(); }
    void step_back() override { inner->step_back(); }
    void rewind() override {
      hook();
      inner->rewind();
    }
    std::unique_ptr<DocumentFile> inner;
    std::function<void()>& hook;
  };

  MemoryFiles& files_;
  std::function<void()> on_rewind_;
};

struct ChangedRun {
  TestPlatform t;
  RunOutcome outcome;
  int rewinds = 0;

  ChangedRun(const std::string& before, const std::string& after) : t({"doc.txt", "out.dat"}) {
    t.files.files["doc.txt"] = before;
    RewindHookFiles files(t.files, [&] {
      ++rewinds;
      t.files.files["doc.txt"] = after;  // the open document reads this string
    });
    Session session(t.video, t.console, files, t.events);
    outcome = run_program(session, t.tables);
  }
};

constexpr const char* header = "variables\nincome\nbegin data\n";

TEST(ChangedDocument, AnUnchangedDocumentConverts) {
  const std::string document = std::string(header) + "12.5\n3\n";
  ChangedRun run(document, document);
  EXPECT_EQ(run.rewinds, 1);
  EXPECT_EQ(run.outcome.exit_status, EXIT_COMPLETED);
  EXPECT_EQ(run.t.files.files["out.dat"], "income           (1-5)\r\nbegin data\r\n 12.5\r\n  3.0\r\n");
}

TEST(ChangedDocument, ChangesBetweenThePassesEndTheRun) {
  const std::string document = std::string(header) + "12.5\n3\n7\n";
  const struct {
    const char* what;
    std::string after;
  } changes[] = {
      {"data lines cut off", std::string(header) + "12.5\n3\n"},
      {"the header cut off", "variables\nincome\n"},
      {"emptied", ""},
      {"a value wider than its field", std::string(header) + "12.5\n3333333\n7\n"},
      {"a value with more decimals", std::string(header) + "1.25\n3\n7\n"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    ChangedRun run(document, change.after);
    EXPECT_EQ(run.rewinds, 1);
    EXPECT_EQ(run.outcome.exit_status, EXIT_FATAL);
    EXPECT_EQ(run.outcome.error, "the input document changed while it was read");
    EXPECT_FALSE(run.t.drew(100, 385, 13, " Processing is complete. Press enter to end."));
    // Neither the output nor its temporary file is left.
    EXPECT_EQ(run.t.files.files.size(), 1u);
    EXPECT_EQ(run.t.files.files.count("out.dat"), 0u);
  }
}

}  // namespace
}  // namespace kelvanto
