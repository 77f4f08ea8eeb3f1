#pragma once

#include <string_view>
#include <vector>

#include "output/data_shape.h"
#include "output/document_losses.h"
#include "output/pass_block.h"
#include "output/value_scan.h"

namespace kelvanto {

// The passes' work on a block, one build of one body (output/pass_kernels_body.h) for
// each instruction set: plain (the processor family's baseline; SSE2 on x86-64), bits
// (with the instructions that count and find bits: popcnt, bmi, bmi2) and vector (bits
// with AVX2 for the classification). The fastest build the processor runs is chosen once
// at start-up; every build gives the same results.
struct PassKernels {
  std::string_view name;
  int level;  // 0 plain, 1 bits, 2 vector: what the processor must have
  // The masks of text, 64 bytes to an entry of out (which holds (size + 63) / 64
  // entries); the bits after size are clear. The text is read only up to size.
  void (*classify)(const char* text, std::size_t size, ClassMasks* out);
  // The census of a block: its lines' token maxima and uneven lines.
  void (*census_lines)(Block& block, int variable_count);
  // The data lines of a block from `from` on (0: the block is classified first), as many
  // as its output holds.
  void (*data_lines)(Block& block, std::size_t from, const DataShape& shape);
  // What the lines of a classified text lose (tally_block_losses).
  void (*tally_losses)(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally);
};

// The builds this processor runs, plain first.
std::vector<const PassKernels*> runnable_pass_kernels();
// The build the passes use: the last of those, unless chosen otherwise.
const PassKernels& pass_kernels();
// Makes the passes use kernels (nullptr: the fastest again), so that tests compare the
// builds.
void choose_pass_kernels(const PassKernels* kernels);

}  // namespace kelvanto
