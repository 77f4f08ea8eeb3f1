/*
 * Times the census pass and the data pass separately over one generated document held in memory.
 * Both benchmarks share that text, and each iteration opens a fresh document over it, so opening
 * is part of the measured time. The data pass can only run on tables that already hold a census's
 * figures and a field layout, so its benchmark prepares these once before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/micro/typical_lines.h"
#include "output/field_layout.h"
#include "output/parallel_passes.h"
#include "testing/test_platform.h"

namespace kelvanto::micro {
namespace {

constexpr int VARIABLES = 12;
constexpr int LINES = 100000;

// Lines like those of the first benchmark document: whole numbers of one to five
// digits, some negative, fixed-point values with one to three places, a few carets.
std::string typical_document() {
  // The fixed seed gives the same text in every run, so timings of different builds compare like
  // with like.
  std::mt19937 rng(1999);
  std::string text;
  for (int line = 0; line < LINES; ++line) {
    for (int v = 0; v < VARIABLES; ++v) {
      if (v > 0) text += ' ';
      if (rng() % 25 == 0) {
        text += '^';
        continue;
      }
      if (rng() % 8 == 0) text += '-';
      const int digits = 1 + static_cast<int>(rng() % 5);
      // Keeps the leading digits: 40718 with digits 2 becomes "40", while a number already shorter
      // stays whole.
      std::string number = std::to_string(rng() % 100000).substr(0, static_cast<std::size_t>(digits));
      // Indexes 8, 9 and 10 get at most 1, 2 and 3 places; a minus sign already appended stays in
      // front.
      if (v >= 8 && v < 11) {
        const int places = 1 + (v - 8);
        number = std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1000).substr(0, places);
      }
      text += number;
    }
    text += '\n';
  }
  return text;
}

const std::string& document_text() {
  // Built on the first call only; later calls return the same string.
  static const std::string text = typical_document();
  return text;
}

void BM_CensusPass(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto document = memory_document(text);
    const CensusFigures figures = census_pass(
        *document, VARIABLES, PassSettings{1, static_cast<std::size_t>(state.range(0))}, [](std::int64_t) {});
    benchmark::DoNotOptimize(figures.case_count);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * LINES);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CensusPass)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(16 << 10)->Arg(64 << 10);

void BM_DataPass(benchmark::State& state) {
  const std::string& text = document_text();
  RunTables tables;
  std::vector<std::string> names;
  for (int v = 1; v <= VARIABLES; ++v) names.push_back("v" + std::to_string(v));
  define_variables(tables, names);
  {
    auto document = memory_document(text);
    const CensusFigures figures = census_pass(
        *document, VARIABLES, PassSettings{1, static_cast<std::size_t>(state.range(0))}, [](std::int64_t) {});
    // The layout is computed from these census figures, so they must be copied before
    // lay_out_fields runs.
    tables.case_count = figures.case_count;
    tables.max_width = figures.max_width;
    tables.max_decimals = figures.max_decimals;
    lay_out_fields(tables);
    settle_field_kinds(tables);
  }
  std::size_t written = 0;
  for (auto _ : state) {
    auto document = memory_document(text);
    data_pass(
        *document, tables, PassSettings{1, static_cast<std::size_t>(state.range(0))}, [](std::int64_t) {},
        [&](std::span<const std::string_view> groups) {
          // Adds up the sizes only, so no cost of storing or writing output enters the timing.
          for (std::string_view lines : groups) written += lines.size();
        });
  }
  benchmark::DoNotOptimize(written);
  // An item is one line, not one value.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * LINES);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DataPass)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(16 << 10)->Arg(64 << 10);

}  // namespace
}  // namespace kelvanto::micro
