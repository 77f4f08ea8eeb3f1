#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kelvanto {

// Where the output's lines go, one at a time; every line ends with CR LF there. The
// driver's sink opens the output file when its first line comes, if the file dialog
// left it unopened.
struct OutputSink {
  virtual ~OutputSink() = default;
  virtual void write_line(std::string_view line) = 0;
  // Lines that already end with CR LF; a sink that can takes them in one piece.
  virtual void write_lines(std::string_view lines) {
    for (std::size_t end; (end = lines.find("\r\n")) != std::string_view::npos; lines.remove_prefix(end + 2))
      write_line(lines.substr(0, end));
  }
  // Groups of such lines, in order; a sink that can takes them in one write. A line
  // too long to be held comes in pieces instead, each a group of its own, in order: only
  // its last piece ends with CR LF.
  virtual void write_line_groups(std::span<const std::string_view> groups) {
    for (std::string_view lines : groups) write_lines(lines);
  }
};

}  // namespace kelvanto
