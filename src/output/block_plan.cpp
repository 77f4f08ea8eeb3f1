/*
 * The job count fixes the number of blocks; that number and the cost per byte fix each block's
 * capacity, which in turn sizes its buffers.
 */
#include "output/block_plan.h"

#include <algorithm>

namespace kelvanto {

std::size_t block_capacity(const PassSettings& settings, std::size_t blocks, std::size_t cost) {
  if (settings.block_size > 0) return std::max<std::size_t>(settings.block_size, 16);
  // Rounded down to whole steps of 4096: 5 blocks at cost 4 give 208896 bytes. Neither blocks nor
  // cost may be 0.
  const std::size_t share = BLOCK_BUDGET / (cost * blocks) / 4096 * 4096;
  return std::clamp<std::size_t>(share, std::size_t{16} << 10, std::size_t{256} << 10);
}

void make_block_buffers(Block& block, std::size_t capacity) {
  block.text.assign(capacity + BLOCK_SLACK, ' ');
  block.masks.resize((capacity + 63) / 64 + 1);
}

// 4 MiB / (4 * 16 KiB) = 64 blocks.
constexpr int MOST_BLOCKS = static_cast<int>(BLOCK_BUDGET / (DATA_BLOCK_COST * (std::size_t{16} << 10)));

int block_count(int jobs) { return jobs <= 1 ? 1 : std::min(jobs + 1, MOST_BLOCKS); }

void add_block_maxima(const std::vector<Block>& blocks, CensusFigures& figures) {
  for (const Block& block : blocks)
    for (int k = 0; k < block.reached; ++k) {
      // k counts from 0, the figures' variables from 1.
      const TokenMaxima& most = block.maxima[static_cast<std::size_t>(k)];
      figures.max_width[k + 1] = std::max(figures.max_width[k + 1], most.length);
      figures.max_int_part[k + 1] = std::max(figures.max_int_part[k + 1], most.int_part);
      figures.max_decimals[k + 1] = std::max(figures.max_decimals[k + 1], most.decimals());
    }
}

}  // namespace kelvanto
