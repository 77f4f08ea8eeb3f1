// A whole run on an arbitrary document with a scripted console. The input is split
// at the first NUL byte: before it the document, after it the console answers, one
// per line (the two file names come first). When the answers run out the input ends,
// which is Enter at a pause and fatal at a question, so every run terminates.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/test_platform.h"

using namespace kelvanto;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  TestPlatform t({"doc.txt", "out.dat"});
  t.files.files["doc.txt"] = input.substr(0, split);
  if (split != std::string::npos) {
    std::string answers = input.substr(split + 1);
    std::size_t start = 0;
    while (start <= answers.size()) {
      std::size_t end = answers.find('\n', start);
      if (end == std::string::npos) end = answers.size();
      t.input.lines.push_back(answers.substr(start, end - start));
      start = end + 1;
    }
  }
  const RunOutcome outcome = t.run();
  if (outcome.exit_status < 0 || outcome.exit_status > 2) fail("unknown exit status");
  if ((outcome.exit_status == 2) == outcome.error.empty()) fail("a fatal end needs its message and only it");
  if (t.screen.mode != TEXT_MODE) fail("the run did not return to the text screen");
  const std::string& output = t.files.files["out.dat"];
  if (outcome.exit_status == 0) {
    // Every line of a completed output ends with CR LF, and the dictionary ends with
    // the begin-data line.
    if (!output.empty() && output.substr(output.size() - 2) != "\r\n") fail("an unterminated output line");
    if (output.find("begin data\r\n") == std::string::npos && !output.empty()) fail("no begin-data line");
  } else if (outcome.exit_status == 1 && !output.empty()) {
    fail("a stopped run wrote output");
  }
  return 0;
}
