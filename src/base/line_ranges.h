#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvanto {

// A range of whole lines of the data section: where it stands in the document, its
// bytes and its lines.
struct LineRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::int64_t lines = 0;
};

// The data section cut into ranges at line starts, as the census read it, so that the
// data pass knows where each range's lines go in the output without reading the ranges
// before it: every data line has the same length, so a range's first line is written at
// the lines before it times that length.
struct LineRanges {
  std::vector<LineRange> ranges;  // one after the other, from the section's first line
  // No line of the ranges is longer than this (the census read them in blocks of it).
  std::size_t longest_line = 0;
  // Every line the census read is in a range: it read them in blocks on several threads,
  // no line was too long for a block, and the blocks followed one another.
  bool complete = false;

  // At most this many ranges are kept, so that their memory does not grow with the
  // document: when they are that many, each two neighbours become one.
  static constexpr std::size_t MOST_RANGES = 4096;

  void add(std::uint64_t offset, std::uint64_t size, std::int64_t lines) {
    if (!ranges.empty() && ranges.back().offset + ranges.back().size != offset) complete = false;
    if (ranges.size() == MOST_RANGES) {
      for (std::size_t i = 0; i < MOST_RANGES / 2; ++i)
        ranges[i] = LineRange{ranges[2 * i].offset, ranges[2 * i].size + ranges[2 * i + 1].size,
                              ranges[2 * i].lines + ranges[2 * i + 1].lines};
      ranges.resize(MOST_RANGES / 2);
    }
    ranges.push_back(LineRange{offset, size, lines});
  }
};

}  // namespace kelvanto
