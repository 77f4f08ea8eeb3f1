#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/document_losses.h"
#include "output/value_scan.h"
#include "platform/file_services.h"

namespace kelvanto {

// Bytes after a block's text that may be read: the word-wide field stores read up to
// PIECE_SLACK bytes past a token.
constexpr std::size_t BLOCK_SLACK = 64;

// One block of whole lines and what a pass found in it. Every buffer is made by the
// calling thread before the threads start, so that they allocate nothing.
struct Block {
  std::vector<char> text;  // capacity + BLOCK_SLACK
  std::size_t size = 0;
  // Where the block stands in the document, when its thread is to read it.
  DocumentFile::LinesExtent extent;
  std::vector<ClassMasks> masks;
  std::int64_t lines = 0;  // lines dealt with

  // Census: the maxima of the block's tokens, and its uneven lines. A line of the block
  // holds at most as many values as it has bytes, so the tables have an entry for each
  // variable up to the block's capacity, not for each variable of the document; only
  // the first `reached` entries (the values of the block's longest line) are in use.
  std::vector<int> widths, decimals, int_parts;
  std::vector<std::uint8_t> line_figures, figure_maxima;  // 16 bytes at a time
  int reached = 0;
  std::int64_t short_count = 0, first_short = 0;
  std::int64_t long_count = 0, first_long = 0;
  // What its lines lose, numbered from its first line.
  LossTally losses;

  // Data pass: the lines written, where the block's unwritten lines begin, and whether
  // the scan stopped at a line whose values no longer fit their fields.
  std::vector<char> out;
  std::size_t out_used = 0;
  std::size_t resume_at = 0;
  bool changed = false;
};

// Bytes after the last line of a block's output that the stores of a line may cover:
// blanks are put 32 bytes at a time, and a field's eight bytes may reach past the line.
constexpr std::size_t OUT_SLACK = 32;

}  // namespace kelvanto
