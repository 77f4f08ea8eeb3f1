#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/run_errors.h"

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
  // Lines placed at an offset rather than after what came before, so that several
  // threads may each write their own part. begin_placed_lines says whether the sink takes
  // them: a sink that cannot seek, or that must see its lines in order, does not, and
  // gets them through write_line_groups. Offsets count from where the output stood when
  // begin_placed_lines was called; place_lines may be called from several threads at once;
  // end_placed_lines(size) makes the lines written after it follow the size bytes placed.
  virtual bool begin_placed_lines() { return false; }
  virtual void place_lines(std::uint64_t, std::string_view) { refuse_placed(); }
  virtual void end_placed_lines(std::uint64_t) { refuse_placed(); }

 private:
  [[noreturn]] static void refuse_placed() {
    throw FatalError("lines were placed in an output that does not take them");
  }
};

}  // namespace kelvanto
