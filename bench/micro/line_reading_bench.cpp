#include <benchmark/benchmark.h>

#include "bench/micro/typical_lines.h"

namespace kelvanto::micro {
namespace {

// The file layer delivering lines from a large buffer, each where it stands.
void read_lines(benchmark::State& state, const char* line, const char* line_end) {
  const std::string text = repeated_lines(line, 10000, line_end);
  auto document = memory_document(text);
  LinePiece piece;
  for (auto _ : state) {
    if (!document->start_line(piece)) {
      document->rewind();
      document->start_line(piece);
    }
    benchmark::DoNotOptimize(piece.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::strlen(line) + std::strlen(line_end)));
}

void BM_ReadLineShort(benchmark::State& state) { read_lines(state, short_line, "\n"); }
void BM_ReadLineWideCrLf(benchmark::State& state) { read_lines(state, wide_line, "\r\n"); }

// A line of 600 characters, delivered whole like a short one.
void BM_ReadLineLong(benchmark::State& state) {
  const std::string long_line = std::string(wide_line) + " " + wide_line + " " + wide_line + " " + wide_line;
  read_lines(state, long_line.c_str(), "\n");
}

BENCHMARK(BM_ReadLineShort);
BENCHMARK(BM_ReadLineWideCrLf);
BENCHMARK(BM_ReadLineLong);

}  // namespace
}  // namespace kelvanto::micro
