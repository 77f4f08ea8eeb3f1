#pragma once

#include <cstddef>
#include <vector>

#include "output/parallel_passes.h"
#include "output/pass_block.h"

namespace kelvanto {

// The memory all blocks together may take, whatever the number of threads, so that the
// run stays small: a block costs its text, its masks (two thirds of its text) and, in
// the data pass, its output (about twice its text). The passes' blocks are not held at
// the same time, so the census's blocks, which have no output, may be larger: fewer
// blocks are handed out for the same text.
constexpr std::size_t BLOCK_BUDGET = std::size_t{4} << 20;
constexpr std::size_t CENSUS_BLOCK_COST = 2;  // bytes of the budget per byte of text
constexpr std::size_t DATA_BLOCK_COST = 4;

// The bytes of text a block holds: the settings' size, or the budget's share of each of
// blocks blocks at cost bytes of the budget per byte of text (16 KiB to 256 KiB).
std::size_t block_capacity(const PassSettings& settings, std::size_t blocks, std::size_t cost);

// Makes a block's text and masks for capacity bytes of text. The passes make a block's
// buffers when they first read into it, so that a small document, read in one block,
// costs one block whatever the number of threads.
void make_block_buffers(Block& block, std::size_t capacity);

// The blocks for a number of jobs: one block more than threads, so that a thread finds a
// block read while the calling thread writes out another; no more than the memory for
// blocks holds at their least size, so that a large --jobs does not make the run large.
int block_count(int jobs);

// Takes the census maxima of the blocks into the figures' (in any order: the most of
// the most is the same).
void add_block_maxima(const std::vector<Block>& blocks, CensusFigures& figures);

}  // namespace kelvanto
