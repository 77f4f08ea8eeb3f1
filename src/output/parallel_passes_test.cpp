#include "output/parallel_passes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/conversion_rules.h"
#include "output/document_losses.h"
#include "output/field_layout.h"
#include "output/field_text.h"
#include "output/pass_kernels.h"
#include "output/value_scan.h"
#include "platform/buffered_files.h"
#include "testing/memory_files.h"
#include "testing/test_platform.h"
#include "testing/value_reference.h"

namespace kelvanto {
namespace {

// A document read through a buffer of buffer_size bytes: lines longer than that come
// in pieces, and to the passes as lines too long for a block when the block is small.
std::unique_ptr<DocumentFile> open(const std::string& text, std::size_t buffer_size) {
  return document_over(text, buffer_size);
}

// The census and the data lines by the reference: one line after another through
// read_case, each field appended by the rules.
struct Reference {
  CensusFigures census;
  std::string lines;
};

Reference reference_passes(const std::string& text, RunTables& tables) {
  Reference reference;
  CensusFigures& c = reference.census;
  const int count = tables.variable_count;
  c.max_width.assign(count, 0);
  c.max_decimals.assign(count, 0);
  c.max_int_part.assign(count, 0);
  auto document = open(text, 64);
  CaseRecord record;
  while (read_case(*document, count, record, c.max_width, c.max_decimals, c.max_int_part)) {
    ++c.case_count;
    if (record.values_found < count) {
      if (c.short_case_count++ == 0) c.first_short_case = c.case_count;
    } else if (record.has_extra_value) {
      if (c.long_case_count++ == 0) c.first_long_case = c.case_count;
    }
  }
  // What the lines lose, by the rules applied to each whole line.
  document->rewind();
  std::string line;
  for (std::int64_t number = 1; read_whole_line(*document, line); ++number)
    check_line_losses(line, number, c.losses);
  tables.case_count = c.case_count;
  tables.max_width = c.max_width;
  tables.max_decimals = c.max_decimals;
  lay_out_fields(tables);
  settle_field_kinds(tables);
  document->rewind();
  for (std::int64_t k = 0; k < c.case_count; ++k) {
    PerVariable widths = tables.max_width, places = tables.max_decimals, int_parts;
    read_case(*document, count, record, widths, places, int_parts);
    reference.lines += data_line_by_rules(tables, record) + "\r\n";
  }
  return reference;
}

std::string random_value(std::mt19937& rng) {
  // Texts of more than eight bytes among them, which a line of a few values holds too.
  static const char* const samples[] = {
      "1", "-7", "12.5",  ".25",   "-.5",        "0",   "-0",  "007",       "3.",          ".",
      "-", "^",  "1.2.3", "99999", "-12345.678", "5-6", "1^2", "123456789", "-1234567890", "1234567.5"};
  if (rng() % 50 == 0) return std::string(1 + rng() % 200, static_cast<char>('1' + rng() % 9));
  return samples[rng() % (sizeof samples / sizeof samples[0])];
}

std::string random_document(std::mt19937& rng, int variables) {
  // Some of them join values, or leave an empty field, a quote, a letter after a digit.
  static const char* const separators[] = {" ", ",", ";  ", "\t", " x ", "  ", ", ,", "e", "'", "kg "};
  std::string text;
  const int lines = static_cast<int>(rng() % 120);
  for (int n = 0; n < lines; ++n) {
    const int values = static_cast<int>(rng() % (variables + 3));
    for (int v = 0; v < values; ++v) {
      text += random_value(rng);
      text += separators[rng() % (sizeof separators / sizeof separators[0])];
    }
    if (rng() % 40 == 0) text.append(300 + rng() % 3000, ' ');  // a line far longer than a small block
    text += rng() % 5 == 0 ? "\r\n" : "\n";
  }
  if (rng() % 3 == 0) text += random_value(rng);  // a last line without LF
  return text;
}

// The data lines of the pass in ranges, each put where its offset says (the bytes no
// line covers stay zero).
std::string placed_lines(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
                         const LineRanges& ranges, std::int64_t& lines_told) {
  std::string placed;
  std::mutex mutex;
  data_pass_in_ranges(
      document, tables, settings, ranges, [&](std::int64_t lines) { lines_told += lines; },
      [&](std::uint64_t offset, std::string_view lines) {
        const std::lock_guard<std::mutex> lock(mutex);
        const std::size_t at = static_cast<std::size_t>(offset);
        if (placed.size() < at + lines.size()) placed.resize(at + lines.size(), '\0');
        placed.replace(at, lines.size(), lines);
      });
  return placed;
}

TEST(ParallelPasses, EveryJobCountAndBlockSizeGivesTheOneLineAtATimeResult) {
  // Runs on several threads of documents without lines longer than a block, and of those
  // the runs whose data pass wrote its ranges.
  int ranges_possible = 0, ranges_written = 0;
  std::mt19937 rng(2024);
  for (int round = 0; round < 150; ++round) {
    const int variables = 1 + static_cast<int>(rng() % 14);
    const std::string text = random_document(rng, variables);
    RunTables tables;
    std::vector<std::string> names;
    for (int v = 1; v <= variables; ++v) names.push_back("v" + std::to_string(v));
    define_variables(tables, names);
    for (int v = 1; v <= variables; ++v) tables.is_dropped[v] = rng() % 6 == 0;
    const Reference expected = reference_passes(text, tables);

    struct Run {
      int jobs;
      std::size_t block;
      const PassKernels* kernels;  // the build of the passes' kernels
    };
    const std::vector<const PassKernels*> builds = runnable_pass_kernels();
    std::vector<Run> runs;
    // Blocks just large enough for the longest line, so that the census cuts the
    // document into many ranges of a few lines and no line is too long for a block.
    std::size_t longest = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t feed = std::min(text.find('\n', at), text.size() - 1);
      longest = std::max(longest, feed + 1 - at);
      at = feed + 1;
    }
    const std::size_t fitting = std::max<std::size_t>(longest, 16);
    for (int jobs : {1, 2, 3, 15})
      for (std::size_t block :
           {std::size_t{16}, std::size_t{100}, std::size_t{4096}, std::size_t{0}, fitting})
        runs.push_back({jobs, block, builds.back()});
    for (const PassKernels* kernels : builds)
      for (int jobs : {1, 3})
        for (std::size_t block : {16u, 0u}) runs.push_back({jobs, block, kernels});
    for (const Run& run : runs) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(run.jobs) + " jobs, blocks of " +
                   std::to_string(run.block) + ", " + std::string(run.kernels->name) + " build");
      choose_pass_kernels(run.kernels);
      struct Restore {
        ~Restore() { choose_pass_kernels(nullptr); }
      } restore;
      const PassSettings settings{run.jobs, run.block};
      auto document = open(text, 64);
      std::int64_t lines_told = 0;
      const CensusFigures census =
          census_pass(*document, variables, settings, [&](std::int64_t lines) { lines_told += lines; });
      EXPECT_EQ(lines_told, expected.census.case_count);
      ASSERT_EQ(census.case_count, expected.census.case_count);
      ASSERT_EQ(census.max_width.items, expected.census.max_width.items);
      ASSERT_EQ(census.max_decimals.items, expected.census.max_decimals.items);
      EXPECT_EQ(census.short_case_count, expected.census.short_case_count);
      EXPECT_EQ(census.first_short_case, expected.census.first_short_case);
      EXPECT_EQ(census.long_case_count, expected.census.long_case_count);
      EXPECT_EQ(census.first_long_case, expected.census.first_long_case);
      for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
        const LossTally::Kind& found = census.losses.kinds[kind];
        const LossTally::Kind& want = expected.census.losses.kinds[kind];
        EXPECT_EQ(found.count, want.count) << "kind " << kind;
        EXPECT_EQ(found.first_line, want.first_line) << "kind " << kind;
        EXPECT_EQ(std::string_view(found.first.bytes.data(), found.first.length),
                  std::string_view(want.first.bytes.data(), want.first.length))
            << "kind " << kind;
      }

      document->rewind();
      std::string written;
      lines_told = 0;
      data_pass(
          *document, tables, settings, [&](std::int64_t lines) { lines_told += lines; },
          [&](std::span<const std::string_view> groups) {
            for (std::string_view lines : groups) written += lines;
          });
      EXPECT_EQ(lines_told, expected.census.case_count);
      ASSERT_EQ(written, expected.lines);

      // The same lines again, each range's lines placed by the thread that read it.
      if (census.ranges.complete) ++ranges_possible;
      if (!ranges_usable(*document, tables, settings, census.ranges)) continue;
      ++ranges_written;
      lines_told = 0;
      EXPECT_EQ(placed_lines(*document, tables, settings, census.ranges, lines_told), expected.lines);
      EXPECT_EQ(lines_told, expected.census.case_count);
    }
  }
  // Every run on several threads with ranges that hold every line writes them, unless the
  // document has no line at all.
  EXPECT_GT(ranges_written, ranges_possible * 9 / 10);
  EXPECT_GT(ranges_possible, 100);
}

// The data pass reads as many lines as the census counted and no more; a document that
// ends before them, or a value that outgrew its field, is a changed document. The pass
// in ranges reads the census's ranges again: where their bytes moved it stops there too,
// and where it goes on it writes the lines the pass in order writes.
TEST(ParallelPasses, TheDataPassNoticesAChangedDocument) {
  const std::string before = "1 2.5\n3 4\n5 6\n";
  const struct {
    const char* what;
    std::string after;
    bool changed;
    bool moved;  // the census's lines no longer stand where they stood
  } cases[] = {
      {"unchanged", before, false, false},
      {"lines added after the counted ones", before + "123456789 1.12345\n", false, false},
      {"another value of the same length", "1 2.5\n3 4\n5 7\n", false, false},
      {"narrower values", "1 2\n3 4\n5 6\n", false, true},
      {"a line less", "1 2.5\n3 4\n", true, true},
      {"a wider value in the last line", "1 2.5\n3 4\n5 66666\n", true, true},
      {"more decimals", "1 2.5\n3 4.25\n5 6\n", true, true},
      // A whole number is written with the decimals of its field: 444 needs 444.0.
      {"a longer whole number", "1 2.5\n3 444\n5 6\n", true, true},
      // The point makes the token longer than the whole-number field, not its integer part.
      {"a point after a whole number", "1. 2.5\n3 4\n5 6\n", true, true},
      {"a wider first value", "1 2.5\n33 4\n5 6\n", true, true},
      {"the last line feed gone, the line longer", "1 2.5\n3 4\n5 6 7", false, true},
  };
  // The values of a dropped variable are read and measured too.
  for (const bool drop_first : {false, true})
    for (const auto& c : cases) {
      RunTables tables;
      define_variables(tables, {"a", "b"});
      tables.is_dropped[1] = drop_first;
      reference_passes(before, tables);
      for (int jobs : {1, 3}) {
        for (std::size_t block : {16u, 0u}) {
          SCOPED_TRACE(std::string(c.what) + (drop_first ? ", the first dropped" : "") + ", " +
                       std::to_string(jobs) + " jobs, blocks of " + std::to_string(block));
          auto document = open(c.after, 64);
          std::string written;
          const auto run = [&] {
            data_pass(
                *document, tables, PassSettings{jobs, block}, [](std::int64_t) {},
                [&](std::span<const std::string_view> groups) {
                  for (std::string_view lines : groups) written += lines;
                });
          };
          if (c.changed) {
            EXPECT_THROW(run(), FatalError);
          } else {
            EXPECT_NO_THROW(run());
            EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
          }
          if (jobs == 1) continue;
          auto census_document = open(before, 64);
          const CensusFigures census =
              census_pass(*census_document, 2, PassSettings{jobs, block}, [](std::int64_t) {});
          ASSERT_TRUE(ranges_usable(*document, tables, PassSettings{jobs, block}, census.ranges));
          std::int64_t told = 0;
          if (c.changed || c.moved) {
            EXPECT_THROW(placed_lines(*document, tables, PassSettings{jobs, block}, census.ranges, told),
                         FatalError);
          } else {
            EXPECT_EQ(placed_lines(*document, tables, PassSettings{jobs, block}, census.ranges, told),
                      written);
          }
        }
      }
    }
}

// Every range ends at a line's end: a line end that moved across the end of a range
// (the lines and the bytes as many as before) is a changed document for the pass in
// ranges, though each line alone would fit.
TEST(ParallelPasses, ARangeThatNoLongerEndsAtALineEndIsAChangedDocument) {
  std::string before;
  for (int n = 0; n < 30; ++n) before += "11 2\n1 22\n";
  RunTables tables;
  define_variables(tables, {"a", "b"});
  reference_passes(before, tables);
  const PassSettings settings{3, 16};  // three lines a block
  auto census_document = open(before, 64);
  const CensusFigures census = census_pass(*census_document, 2, settings, [](std::int64_t) {});
  ASSERT_TRUE(census.ranges.complete);
  ASSERT_GE(census.ranges.ranges.size(), 2u);
  // The first range's last byte, its last line's line feed.
  const std::size_t range_end = static_cast<std::size_t>(census.ranges.ranges[0].size) - 1;
  ASSERT_EQ(before[range_end], '\n');
  for (std::size_t moved_at : {range_end, std::size_t{4}}) {
    SCOPED_TRACE("the line feed at " + std::to_string(moved_at) + " moved on by one byte");
    std::string after = before;
    std::swap(after[moved_at], after[moved_at + 1]);
    auto document = open(after, 64);
    std::int64_t told = 0;
    if (moved_at == range_end) {
      // The end of the first range: its last byte is no line feed any more.
      EXPECT_THROW(placed_lines(*document, tables, settings, census.ranges, told), FatalError);
    } else {
      // Within the range: its lines are the document's lines, as the pass in order reads them.
      std::string in_order;
      data_pass(
          *document, tables, settings, [](std::int64_t) {},
          [&](std::span<const std::string_view> groups) {
            for (std::string_view lines : groups) in_order += lines;
          });
      EXPECT_EQ(placed_lines(*document, tables, settings, census.ranges, told), in_order);
      EXPECT_EQ(in_order.substr(0, 16), " 11 21\r\n 22   \r\n");
    }
  }
}

// Whether a value fits its field is the rule's answer, on a line the window holds, on a
// longer line and on a line too long for a block, in fields of every kind.
TEST(ParallelPasses, AValueFitsItsFieldAsTheRuleSays) {
  const char* const census_documents[] = {"7\n", "123\n", "-12\n", "123\n4.25\n", "1234.5\n", ".5\n", "9.\n"};
  const char* const tokens[] = {"1",     "12",     "123",     "1234",  "-1",    "-12",  "-123",
                                ".",     "7.",     "12.",     "123.",  ".5",    ".25",  "1.5",
                                "12.25", "123.25", "1.125",   "-.5",   "0",     "000",  "0.5",
                                "-0",    "1234.5", "12345.5", "-0.25", "99.99", "-1.25"};
  for (const char* census_document : census_documents) {
    RunTables tables;
    define_variables(tables, {"a"});
    reference_passes(census_document, tables);
    const int width = tables.max_width[1], decimals = tables.max_decimals[1];
    for (const char* token : tokens) {
      const bool fits = token_fits(token_shape(token), width, decimals);
      for (const std::string& before : {std::string(), std::string(70, 'x') + " "}) {
        for (const PassSettings settings : {PassSettings{1, 0}, PassSettings{1, 16}, PassSettings{3, 16}}) {
          SCOPED_TRACE(std::string(token) + " in a field of " + std::to_string(width) + " columns, " +
                       std::to_string(decimals) + " decimals, after " + std::to_string(before.size()) +
                       " bytes, blocks of " + std::to_string(settings.block_size));
          tables.case_count = 1;
          auto document = open(before + token + "\n", 64);
          const auto run = [&] {
            data_pass(
                *document, tables, settings, [](std::int64_t) {}, [](std::span<const std::string_view>) {});
          };
          if (fits)
            EXPECT_NO_THROW(run());
          else
            EXPECT_THROW(run(), FatalError);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvanto
