// One test platform for every input of a fuzzer: making a new one per input costs more
// than most runs, and it keeps no picture, since the fuzzers check what was shown and
// written, not its pixels (the pixel path has tests of its own).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testing/test_platform.h"

namespace kelvanto::fuzzing {

inline TestPlatform& reused_platform(std::vector<std::string> answers = {}) {
  static TestPlatform* platform = [] {
    auto* made = new TestPlatform();
    made->screen.pixels_kept = false;
    return made;
  }();
  platform->reset(std::move(answers));
  return *platform;
}

}  // namespace kelvanto::fuzzing
