#include <benchmark/benchmark.h>

#include <string>

#include "bench/micro/typical_lines.h"
#include "output/case_reader.h"
#include "testing/value_reference.h"

namespace kelvanto::micro {
namespace {

// Every value of one line, scanned one after another where it stands, as a line that
// fits the read buffer is scanned.
void scan_line(benchmark::State& state, std::string_view line, int values) {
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
// The way both passes read: tokens and maxima only. A buffer smaller than the line makes
// it come in pieces.
void read_cases(benchmark::State& state, const char* text, int variables, std::size_t buffer_size = 1 << 16) {
  const std::string document_text = repeated_lines(text, 10000);
  auto document = memory_document(document_text, buffer_size);
  CaseRecord record;
  PerVariable max_width, max_decimals, max_int_part;  // sized by the first case
  for (auto _ : state) {
    if (!read_case(*document, variables, record, max_width, max_decimals, max_int_part)) {
      document->rewind();
      read_case(*document, variables, record, max_width, max_decimals, max_int_part);
    }
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ReadCaseShortLine(benchmark::State& state) { read_cases(state, short_line, 12); }
void BM_ReadCaseWideLine(benchmark::State& state) { read_cases(state, wide_line, 60); }
void BM_ReadCaseWideLineInPieces(benchmark::State& state) { read_cases(state, wide_line, 60, 64); }

// One line of 100 kB, 1 MB or 10 MB (the argument, in kB) read through the file layer's own buffer of
// 64 KB, so that it comes in pieces: of typical values, as many as there are variables
// (the census's way: maxima only; and the writer's: tokens gathered too), and of letters
// with a value at each end, which is almost all separators. With a value every 3 bytes
// the cost of the values' tables (about 30 bytes a variable) is a large part.
struct LongLine {
  std::string text;
  int values = 0;
};

LongLine typical_long_line(std::size_t size) {
  LongLine made;
  while (made.text.size() < size) {
    (made.text += wide_line) += ' ';
    made.values += 60;
  }
  made.text += '\n';
  return made;
}

void read_long_line(benchmark::State& state, const std::string& text, int variables, bool keep_tokens) {
  auto document = memory_document(text, 1 << 16);
  CaseRecord record;
  record.keep_tokens = keep_tokens;
  PerVariable max_width, max_decimals, max_int_part;
  for (auto _ : state) {
    document->rewind();
    read_case(*document, variables, record, max_width, max_decimals, max_int_part);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

std::size_t kilobytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) * 1000;
}

void BM_ReadCaseLongLine(benchmark::State& state) {
  const LongLine line = typical_long_line(kilobytes(state));
  read_long_line(state, line.text, line.values, false);
}
void BM_ReadCaseLongLineTokens(benchmark::State& state) {
  const LongLine line = typical_long_line(kilobytes(state));
  read_long_line(state, line.text, line.values, true);
}
void BM_ReadCaseLongLineOfLetters(benchmark::State& state) {
  const std::string text = "42 " + std::string(kilobytes(state), 'x') + " 7\n";
  read_long_line(state, text, 2, true);
}

BENCHMARK(BM_ScanValueShortLine);
BENCHMARK(BM_ScanValueWideLine);
BENCHMARK(BM_ReadCaseShortLine);
BENCHMARK(BM_ReadCaseWideLine);
BENCHMARK(BM_ReadCaseWideLineInPieces);
BENCHMARK(BM_ReadCaseLongLine)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadCaseLongLineTokens)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadCaseLongLineOfLetters)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kelvanto::micro
