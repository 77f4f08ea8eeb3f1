#include "output/loss_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/pass_kernels.h"

namespace kelvanto {
namespace {

LossTally line_by_line(const std::string& text) {
  LossTally tally;
  std::int64_t number = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    check_line_losses(std::string_view(text).substr(begin, end - begin), ++number, tally);
    begin = end + 1;
  }
  return tally;
}

LossTally of_block(const std::string& text) {
  std::vector<ClassMasks> masks((text.size() + 63) / 64 + 1);
  pass_kernels().classify(text.data(), text.size(), masks.data());
  LossTally tally;
  tally_block_losses(text.data(), text.size(), masks.data(), tally);
  return tally;
}

// Runs check() with each build of the kernels this processor runs.
template <typename Check>
void with_every_build(Check check) {
  for (const PassKernels* kernels : runnable_pass_kernels()) {
    SCOPED_TRACE(std::string(kernels->name));
    choose_pass_kernels(kernels);
    check();
  }
  choose_pass_kernels(nullptr);
}

void expect_same(const LossTally& found, const LossTally& expected) {
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const LossTally::Kind& a = found.kinds[kind];
    const LossTally::Kind& b = expected.kinds[kind];
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.first_line, b.first_line);
    EXPECT_EQ(std::string_view(a.first.bytes.data(), a.first.length),
              std::string_view(b.first.bytes.data(), b.first.length));
  }
}

// The places that the masks lead to are those the rules find line by line, wherever a
// place stands against the 64-byte words: across their ends, at a block's start and end.
TEST(LossLines, ABlockGivesTheLineByLineTally) {
  const char* const pieces[] = {"1",  "0",  "00", "-", ".",  " ", "  ", "\t", ",",  ", ,", "e",   "x",
                                "E+", "\"", "'",  "^", "\r", "7", "12", "-3", "01", "a",   "3.5", ";"};
  with_every_build([&] {
    std::mt19937 rng(24);
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      const int length = static_cast<int>(rng() % 300);
      while (static_cast<int>(text.size()) < length) {
        text += rng() % 9 == 0 ? "\n" : pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      }
      if (rng() % 2 == 0) text += '\n';
      SCOPED_TRACE(text);
      expect_same(of_block(text), line_by_line(text));
    }
  });
}

TEST(LossLines, OrdinaryLinesHoldNoPlaces) {
  const std::string text = "1 2 -3 4.5 ^ 0 .5 -0.25 10\n123 -45 6.78 9 0 ^ 1\n";
  const LossTally tally = of_block(text);
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) EXPECT_EQ(tally.kinds[kind].count, 0);
}

// Every byte value, between digits so that a letter, a quote or a comma may join or
// end values, in every place of a 64-byte word: each build finds the places the rules
// find line by line.
TEST(LossLines, EveryByteIsTakenAsTheRulesTakeIt) {
  with_every_build([] {
    for (int shift = 0; shift < 64; shift += 7) {
      std::string text(static_cast<std::size_t>(shift), ' ');
      for (int ch = 0; ch < 256; ++ch) {
        if (ch == '\n') continue;
        text += "1";
        text += static_cast<char>(ch);
        text += ch % 5 == 0 ? "2\n" : "2 ";
      }
      SCOPED_TRACE(shift);
      expect_same(of_block(text), line_by_line(text));
    }
  });
}

}  // namespace
}  // namespace kelvanto
