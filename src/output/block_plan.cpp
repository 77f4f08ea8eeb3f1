#include "output/block_plan.h"

#include <algorithm>

namespace kelvanto {

std::size_t block_capacity(const PassSettings& settings, std::size_t blocks, std::size_t cost) {
  if (settings.block_size > 0) return std::max<std::size_t>(settings.block_size, 16);
  const std::size_t share = BLOCK_BUDGET / (cost * blocks) / 4096 * 4096;
  return std::clamp<std::size_t>(share, std::size_t{16} << 10, std::size_t{256} << 10);
}

void make_block_buffers(Block& block, std::size_t capacity) {
  block.text.assign(capacity + BLOCK_SLACK, ' ');
  block.masks.resize((capacity + 63) / 64 + 1);
}

constexpr int MOST_BLOCKS = static_cast<int>(BLOCK_BUDGET / (DATA_BLOCK_COST * (std::size_t{16} << 10)));

int block_count(int jobs) { return jobs <= 1 ? 1 : std::min(jobs + 1, MOST_BLOCKS); }

}  // namespace kelvanto
