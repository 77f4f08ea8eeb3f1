#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/micro/typical_lines.h"
#include "output/case_reader.h"

namespace kelvanto::micro {
namespace {

// Every value of one line, scanned one after another where the line stands.
void scan_line(benchmark::State& state, const char* text, int values) {
  const std::string_view line(text);
  for (auto _ : state) {
    int column = 1;
    for (int i = 0; i < values; ++i) {
      ScannedValue scanned = scan_value(line, column, column);
      benchmark::DoNotOptimize(scanned);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * values);
}

void BM_ScanValueShortLine(benchmark::State& state) { scan_line(state, short_line, 12); }
void BM_ScanValueWideLine(benchmark::State& state) { scan_line(state, wide_line, 60); }

// Whole cases from a document in memory: the line, the values and the maxima.
// keep_values false is the way both passes read: tokens and maxima only.
void read_cases(benchmark::State& state, const char* text, int variables, bool keep_values) {
  const std::string document_text = repeated_lines(text, 10000);
  auto document = memory_document(document_text);
  CaseRecord record;
  record.keep_values = keep_values;
  PerVariable max_width, max_decimals, max_int_part;
  max_width.assign(variables, 0);
  max_decimals.assign(variables, 0);
  max_int_part.assign(variables, 0);
  for (auto _ : state) {
    if (read_case(*document, variables, record, max_width, max_decimals, max_int_part)) {
      document->rewind();
      read_case(*document, variables, record, max_width, max_decimals, max_int_part);
    }
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ReadCaseShortLine(benchmark::State& state) { read_cases(state, short_line, 12, false); }
void BM_ReadCaseWideLine(benchmark::State& state) { read_cases(state, wide_line, 60, false); }
void BM_ReadCaseShortLineWithValues(benchmark::State& state) { read_cases(state, short_line, 12, true); }

BENCHMARK(BM_ScanValueShortLine);
BENCHMARK(BM_ScanValueWideLine);
BENCHMARK(BM_ReadCaseShortLine);
BENCHMARK(BM_ReadCaseWideLine);
BENCHMARK(BM_ReadCaseShortLineWithValues);

}  // namespace
}  // namespace kelvanto::micro
