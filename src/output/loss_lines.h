#pragma once

#include <cstddef>
#include <cstdint>

#include "output/document_losses.h"
#include "output/value_scan.h"

namespace kelvanto {

// Adds to tally what the lines of a block lose, by the rules of check_line_losses: the
// block holds whole lines, each ended by a line feed (the last perhaps not), numbered
// from 1; masks are its classes as classify made them. Only the lines where a loss can
// stand are handed to check_line_losses; which those are is found 64 bytes at a time
// from the masks and from the block's quotes, commas and letters, so that an ordinary
// line costs a few bit operations. The result is the same as check_line_losses gives
// for every line of the block.
void tally_block_losses(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally);

// The bytes of 64 from text (bit k is byte k) that are a quote, an apostrophe, a
// comma or a letter, and those of them that are commas and letters and the blanks and
// tabs; exposed so that its kernels can be compared.
struct SpecialBytes {
  std::uint64_t quotes = 0, commas = 0, letters = 0, blanks = 0;
};
std::uint64_t any_special_byte(const char* text);
SpecialBytes special_bytes(const char* text);
std::uint64_t any_special_byte_plain(const char* text);
// The same found by the processor's AVX2 instructions where it has them.
std::uint64_t any_special_byte_avx2(const char* text);

}  // namespace kelvanto
