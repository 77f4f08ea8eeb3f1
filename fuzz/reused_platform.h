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

}  // namespace kelvanto::fuzzing
