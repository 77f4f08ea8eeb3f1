#include "output/loss_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
  classify(best_kernel(), text.data(), text.size(), masks.data());
  LossTally tally;
  tally_block_losses(text.data(), text.size(), masks.data(), tally);
  return tally;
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
}

TEST(LossLines, OrdinaryLinesHoldNoPlaces) {
  const std::string text = "1 2 -3 4.5 ^ 0 .5 -0.25 10\n123 -45 6.78 9 0 ^ 1\n";
  const LossTally tally = of_block(text);
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) EXPECT_EQ(tally.kinds[kind].count, 0);
}

// The kernels that find quotes, commas and letters agree with the plain one for every
// byte.
TEST(LossLines, TheKernelsAgree) {
  for (int first = 0; first < 256; first += 64) {
    char bytes[64];
    for (int k = 0; k < 64; ++k) bytes[k] = static_cast<char>(first + k);
    const std::uint64_t plain = any_special_byte_plain(bytes);
    EXPECT_EQ(any_special_byte(bytes), plain);
    EXPECT_EQ(any_special_byte_avx2(bytes), plain);
    const SpecialBytes special = special_bytes(bytes);
    EXPECT_EQ(special.quotes | special.commas | special.letters, plain);
    for (int k = 0; k < 64; ++k) {
      const char ch = bytes[k];
      const bool blank = ch == ' ' || ch == '\t';
      EXPECT_EQ(((special.blanks >> k) & 1) != 0, blank) << k + first;
      EXPECT_EQ(((special.commas >> k) & 1) != 0, ch == ',') << k + first;
    }
  }
}

}  // namespace
}  // namespace kelvanto
