// One test platform for every input of a fuzzer: making a new one per input costs more
// than most runs, and it keeps no picture, since the fuzzers check what was shown and
// written, not its pixels (the pixel path has tests of its own).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testing/test_platform.h"

namespace kelvanto::fuzzing {

// The platform for one input, reset when the input starts and again when it is done,
// so that an input frees what it allocated and the leak check has nothing to chase.
class ReusedPlatform {
 public:
  explicit ReusedPlatform(std::vector<std::string> answers = {}) : platform_(shared()) {
    platform_.reset(std::move(answers));
  }
  ~ReusedPlatform() { platform_.reset(); }
  ReusedPlatform(const ReusedPlatform&) = delete;
  ReusedPlatform& operator=(const ReusedPlatform&) = delete;

  TestPlatform& operator*() { return platform_; }
  TestPlatform* operator->() { return &platform_; }

 private:
  static TestPlatform& shared() {
    static TestPlatform* platform = [] {
      auto* made = new TestPlatform();
      made->screen.pixels_kept = false;
      return made;
    }();
    return *platform;
  }
  TestPlatform& platform_;
};

// A whole-run input: before its first NUL byte the document (doc.txt), after it the
// console answers, one per line.
inline void take_document_and_answers(TestPlatform& t, const std::string& input) {
  const std::size_t split = input.find('\0');
  t.files.files["doc.txt"] = input.substr(0, split);
  if (split == std::string::npos) return;
  const std::string answers = input.substr(split + 1);
  for (std::size_t start = 0; start <= answers.size();) {
    std::size_t end = answers.find('\n', start);
    if (end == std::string::npos) end = answers.size();
    t.input.lines.push_back(answers.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kelvanto::fuzzing
