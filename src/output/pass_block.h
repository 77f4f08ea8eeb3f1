#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/document_losses.h"
#include "output/value_scan.h"
#include "platform/file_services.h"

namespace kelvanto {

// The most of one variable's tokens, as the census gathers them: the longest token, the
// longest integer part and the most characters after it. Those characters are none, or
// the point and the decimals, so the most decimals is one less than the most of them
// (none where there are none): "7." has one after its integer part and no decimals.
// They are plain counts, taken in any order; the field's width follows from them once
// all are gathered (settled_width).
struct TokenMaxima {
  int length = 0;
  int int_part = 0;
  int after = 0;

  [[gnu::always_inline]] void widen(int token_length, int token_int_part) {
    length = std::max(length, token_length);
    int_part = std::max(int_part, token_int_part);
    after = std::max(after, token_length - token_int_part);
  }
  void widen(const TokenMaxima& other) {
    length = std::max(length, other.length);
    int_part = std::max(int_part, other.int_part);
    after = std::max(after, other.after);
  }
  int decimals() const { return std::max(after - 1, 0); }
};

// Bytes after a block's text that may be read: the word-wide field stores read up to
// PIECE_SLACK bytes past a token.
constexpr std::size_t BLOCK_SLACK = 64;

// One block of whole lines and what a pass found in it. Its buffers are made when it
// is first used, by the thread that uses it, and kept for the texts after.
struct Block {
  std::vector<char> text;  // capacity + BLOCK_SLACK
  std::size_t size = 0;
  // Where the block stands in the document, when its thread is to read it.
  DocumentFile::LinesExtent extent;
  std::vector<ClassMasks> masks;
  std::int64_t lines = 0;  // lines dealt with

  // Census: the maxima of the tokens of every line the block held, and the uneven lines
  // of its last text. A line holds at most as many values as it has bytes, so there is
  // an entry for each variable up to the block's capacity, not for each variable of the
  // document; only the first `reached` entries (the values of the longest line) are in
  // use.
  std::vector<TokenMaxima> maxima;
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
