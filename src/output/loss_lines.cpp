/*
 * Passes each block's loss scan unchanged to the kernel build that pass_kernels() returns.
 */
#include "output/loss_lines.h"

#include "output/pass_kernels.h"

namespace kelvanto {

void tally_block_losses(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally) {
  pass_kernels().tally_losses(text, size, masks, tally);
}

}  // namespace kelvanto
