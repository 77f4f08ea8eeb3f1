/*
 * Tests two stages of the scan against reference answers: the masks that each runnable kernel
 * build makes of a text, and the values found in a line from those masks. Both tests get their
 * masks through masks_of; the first compares them with reference_masks, the second hands them to
 * scan_line_values and compares the result with scan_value stepped along the same line. The
 * generators have fixed seeds, so a failing text comes up again when the same binary is run again.
 */
#include "output/value_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/case_reader.h"
#include "output/pass_kernels.h"
#include "testing/value_reference.h"

namespace kelvanto {
namespace {

// Text of value characters, separators and bytes of every other kind, in runs, so that
// tokens of any length, second points, signs inside tokens and carets all occur.
std::string random_text(std::mt19937& rng, std::size_t size) {
  // The digits 0 to 5 stand twice, so 16 of the 23 characters are digits and tokens of several
  // characters are common.
  static const std::string common = "0123456789012345.-^ ,\t\n";
  std::string text;
  while (text.size() < size) {
    const unsigned pick = rng() % 100;
    if (pick < 80) {
      text += common[rng() % common.size()];
    } else if (pick < 90) {
      text.append(rng() % 100, static_cast<char>('0' + rng() % 10));  // a long run of digits
    } else {
      text += static_cast<char>(rng() % 256);  // any byte, the high ones too
    }
  }
  // A run of digits may overshoot; the cut gives the exact size, which the cases at word edges
  // (63, 64, 65) rely on.
  text.resize(size);
  return text;
}

std::vector<ClassMasks> masks_of(const PassKernels& kernels, const std::string& text) {
  // One entry beyond the words of the text: 65 bytes get 3, and an empty text still gets 1, so
  // that data() points at an entry.
  std::vector<ClassMasks> masks((text.size() + 63) / 64 + 1);
  kernels.classify(text.data(), text.size(), masks.data());
  return masks;
}

bool same(const ClassMasks& a, const ClassMasks& b) {
  // A mask added to ClassMasks must be compared here too, or a build that gets it wrong passes.
  return a.digits == b.digits && a.zeros == b.zeros && a.points == b.points && a.minus == b.minus &&
         a.carets == b.carets && a.line_feeds == b.line_feeds;
}

TEST(ValueScan, EveryBuildClassifiesByteByByte) {
  const std::vector<const PassKernels*> builds = runnable_pass_kernels();
  ASSERT_EQ(builds.front()->name, "plain");
  std::mt19937 rng(7);
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  // The last text has 256 + 37 = 293 bytes, so its fifth word is filled only up to bit 36.
  std::vector<std::string> texts = {"", all_bytes, all_bytes + all_bytes.substr(0, 37)};
  for (std::size_t size : {1u, 15u, 16u, 31u, 63u, 64u, 65u, 127u, 200u, 1000u, 4097u})
    texts.push_back(random_text(rng, size));
  for (const std::string& text : texts) {
    const std::vector<ClassMasks> expected = reference_masks(text);
    for (const PassKernels* kernels : builds) {
      SCOPED_TRACE(std::string(kernels->name) + ", " + std::to_string(text.size()) + " bytes");
      const std::vector<ClassMasks> masks = masks_of(*kernels, text);
      // Whole words are compared, so the bits past the text's end must agree too; the spare entry
      // of masks_of is left out.
      for (std::size_t w = 0; w < (text.size() + 63) / 64; ++w) ASSERT_TRUE(same(masks[w], expected[w])) << w;
    }
  }
}

// The values of a line as the case reader's scan of one value after another finds them.
struct Reference {
  std::vector<ScannedValue> values;
  bool extra = false;
};

Reference reference_scan(std::string_view line, int max_values) {
  Reference reference;
  int column = 1;
  for (;;) {
    int reached = 0;
    const ScannedValue scanned = scan_value(line, column, reached);
    // The end is tested before the limit, so that extra is set only when a value really follows:
    // with max_values 3, "1 2 3 " leaves it false and "1 2 3 4" sets it.
    if (scanned.absent) break;
    if (static_cast<int>(reference.values.size()) == max_values) {
      reference.extra = true;
      break;
    }
    reference.values.push_back(scanned);
    column = reached;
  }
  return reference;
}

TEST(ValueScan, FindsTheValuesTheCaseReaderFindsOnLinesOfAnyLength) {
  std::mt19937 rng(11);
  std::vector<std::string> lines = {"",      "^",       ".",        "-",
                                    "-.",    "1.2.3.4", "--5-",     "1^2^^3",
                                    "..5..", " 7. .5",  "-0 -0.5 ", "12345678901234567890.25"};
  // Tokens with second points, carets and signs across the end of a first window.
  for (int pad : {58, 60, 62, 63, 64})
    for (const char* tail : {"12.34.5", ".5..5", "-1-2^3", "^^^^^^^^", "1.234567.8"})
      lines.push_back(std::string(static_cast<std::size_t>(pad), pad % 2 == 0 ? ' ' : '7') + tail);
  // Tokens of a whole window, with and without a point.
  lines.push_back(std::string(64, '3'));
  // 30 + 1 + 33 and 1 + 62 + 1 are both 64 bytes, with the point inside the window and at its last
  // byte.
  lines.push_back(std::string(30, '1') + "." + std::string(33, '2'));
  lines.push_back("-" + std::string(62, '4') + ".");
  for (int n = 0; n < 600; ++n) lines.push_back(random_text(rng, rng() % 300));
  for (int n = 0; n < 20; ++n) lines.push_back(random_text(rng, 1000 + rng() % 3000));
  for (std::string line : lines) {
    for (char& ch : line)
      if (ch == '\n') ch = ' ';
    for (const PassKernels* kernels : runnable_pass_kernels()) {
      // The line stands at every offset within a 64-byte word, after another line.
      for (std::size_t offset : {0u, 1u, 37u, 63u}) {
        std::string text = std::string(offset, 'x');
        if (offset > 0) text.back() = '\n';
        // The nines share mask words with the line's end: a scan that ran past end would count
        // them, or set extra wrongly.
        text += line + "\n9 9 9";
        const std::vector<ClassMasks> masks = masks_of(*kernels, text);
        for (int max_values : {0, 3, 1000}) {
          SCOPED_TRACE("line \"" + line.substr(0, 60) + "\", " + std::string(kernels->name) + ", offset " +
                       std::to_string(offset) + ", at most " + std::to_string(max_values));
          const Reference expected = reference_scan(line, max_values);
          {
            // The spare element gives data() something to point at when max_values is 0.
            std::vector<FoundValue> found(static_cast<std::size_t>(max_values) + 1);
            bool extra = false;
            const int count =
                scan_line_values(masks.data(), offset, offset + line.size(), max_values, found.data(), extra);
            ASSERT_EQ(count, static_cast<int>(expected.values.size()));
            ASSERT_EQ(extra, expected.extra);
            for (int k = 0; k < count; ++k) {
              const ScannedValue& want = expected.values[static_cast<std::size_t>(k)];
              const FoundValue& got = found[static_cast<std::size_t>(k)];
              ASSERT_EQ(got.missing, want.missing) << "value " << k;
              // For a caret only the flag is compared, not its place or figures.
              if (want.missing) continue;
              // begin counts from 0 in the whole text, token_column from 1 in the line: at offset
              // 37 the 7 of " 7. .5" has begin 38 and column 2.
              ASSERT_EQ(got.begin - offset + 1, static_cast<std::size_t>(want.token_column)) << "value " << k;
              ASSERT_EQ(got.length, want.length) << "value " << k;
              ASSERT_EQ(got.int_part, want.int_part) << "value " << k;
              ASSERT_EQ(got.decimals, want.decimals) << "value " << k;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvanto
