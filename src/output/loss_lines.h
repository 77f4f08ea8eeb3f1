#pragma once

#include <cstddef>

#include "output/document_losses.h"
#include "output/value_scan.h"

namespace kelvanto {

// Adds to tally what the lines of a block lose, by the rules of check_line_losses: the
// block holds whole lines, each ended by a line feed (the last perhaps not), numbered
// from 1; masks are its classes as classify made them. Only the lines where a loss can
// stand are handed to check_line_losses; which those are is found 64 bytes at a time
// from the masks and from the block's quotes, commas and letters, so that an ordinary
// line costs a few bit operations. The result is the same as check_line_losses gives
// for every line of the block. The scan is part of the passes' kernels
// (output/loss_lines_body.h), in the build that pass_kernels() chose.
void tally_block_losses(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally);

}  // namespace kelvanto
