#pragma once

#include <string_view>

namespace kelvanto {

// Where the output's lines go, one at a time; every line ends with CR LF there. The
// driver's sink opens the output file when its first line comes, if the file dialog
// left it unopened.
struct OutputSink {
  virtual ~OutputSink() = default;
  virtual void write_line(std::string_view line) = 0;
};

}  // namespace kelvanto
