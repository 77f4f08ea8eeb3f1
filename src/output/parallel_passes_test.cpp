#include "output/parallel_passes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/document_losses.h"
#include "output/field_layout.h"
#include "output/field_text.h"
#include "output/value_scan.h"
#include "platform/buffered_files.h"
#include "testing/memory_files.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

// A document read through a buffer of buffer_size bytes: lines longer than that come
// in pieces, and to the passes as lines too long for a block when the block is small.
std::unique_ptr<DocumentFile> open(const std::string& text, std::size_t buffer_size) {
  return document_over(text, buffer_size);
}

// The census and the data lines as the passes made them before they read blocks: one
// line after another through read_case.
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
    std::string line;
    for (int i = 1; i <= count; ++i) {
      if (tables.is_dropped[i]) continue;
      const int width = tables.end_col[i] - tables.start_col[i] + 1;
      if (record.case_missing[i])
        append_blank_field(line, width);
      else
        append_number_field(line, width, record.token_text(i), tables.is_integer[i], tables.max_decimals[i]);
    }
    reference.lines += line + "\r\n";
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

TEST(ParallelPasses, EveryJobCountAndBlockSizeGivesTheOneLineAtATimeResult) {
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
      bool bit_instructions;  // the passes' build for them, where the processor has them
    };
    std::vector<Run> runs;
    for (int jobs : {1, 2, 3, 15})
      for (std::size_t block : {16u, 100u, 4096u, 0u}) runs.push_back({jobs, block, true});
    for (int jobs : {1, 3})
      for (std::size_t block : {16u, 0u}) runs.push_back({jobs, block, false});
    for (const Run& run : runs) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(run.jobs) + " jobs, blocks of " +
                   std::to_string(run.block) + (run.bit_instructions ? "" : ", plain build"));
      allow_bit_instructions(run.bit_instructions);
      struct Restore {
        ~Restore() { allow_bit_instructions(true); }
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
    }
  }
}

// The data pass reads as many lines as the census counted and no more; a document that
// ends before them, or a value that outgrew its field, is a changed document.
TEST(ParallelPasses, TheDataPassNoticesAChangedDocument) {
  const std::string before = "1 2.5\n3 4\n5 6\n";
  const struct {
    const char* what;
    std::string after;
    bool changed;
  } cases[] = {
      {"unchanged", before, false},
      {"lines added after the counted ones", before + "123456789 1.12345\n", false},
      {"narrower values", "1 2\n3 4\n5 6\n", false},
      {"a line less", "1 2.5\n3 4\n", true},
      {"a wider value in the last line", "1 2.5\n3 4\n5 66666\n", true},
      {"more decimals", "1 2.5\n3 4.25\n5 6\n", true},
      // A whole number is written with the decimals of its field: 444 needs 444.0.
      {"a longer whole number", "1 2.5\n3 444\n5 6\n", true},
      // The point makes the token longer than the whole-number field, not its integer part.
      {"a point after a whole number", "1. 2.5\n3 4\n5 6\n", true},
      {"a wider first value", "1 2.5\n33 4\n5 6\n", true},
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
        }
      }
    }
}

}  // namespace
}  // namespace kelvanto
