#include <benchmark/benchmark.h>

#include "bench/micro/typical_lines.h"

namespace kelvanto::micro {
namespace {

// The file layer delivering data lines from a large buffer: each line as the case
// reader takes it, one piece that points into the buffer, with nothing copied.
void read_lines(benchmark::State& state, const std::string& line, const char* line_end,
                std::size_t buffer_size = 1 << 16) {
  const std::string text = repeated_lines(line.c_str(), 10000, line_end);
  auto document = memory_document(text, buffer_size);
  LinePiece piece;
  for (auto _ : state) {
    if (!document->start_line(piece)) {
      document->rewind();
      document->start_line(piece);
    }
    benchmark::DoNotOptimize(piece);
    // A line longer than the buffer comes in pieces; each is taken as it comes.
    while (!piece.last) {
      piece = document->next_piece();
      benchmark::DoNotOptimize(piece);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(line.size() + std::strlen(line_end)));
}

void BM_ReadLineShort(benchmark::State& state) { read_lines(state, short_line, "\n"); }
void BM_ReadLineWideCrLf(benchmark::State& state) { read_lines(state, wide_line, "\r\n"); }

// A line of 600 characters: delivered whole like any line that fits the buffer.
std::string long_line() {
  return std::string(wide_line) + " " + wide_line + " " + wide_line + " " + wide_line;
}
void BM_ReadLineLong(benchmark::State& state) { read_lines(state, long_line(), "\n"); }
// The same line through a 64-byte buffer: about ten pieces per line, the way a line
// far longer than the file layer's buffer is read.
void BM_ReadLineLongInPieces(benchmark::State& state) { read_lines(state, long_line(), "\n", 64); }

// A header line held whole, its trailing blanks dropped, as the line reader takes it.
void BM_ReadWholeHeaderLine(benchmark::State& state) {
  const std::string text = repeated_lines("id, sex, age, region, income, weight, status,   ", 10000);
  auto document = memory_document(text);
  std::string line;
  for (auto _ : state) {
    if (!read_whole_line(*document, line, true)) {
      document->rewind();
      read_whole_line(*document, line, true);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_ReadLineShort);
BENCHMARK(BM_ReadLineWideCrLf);
BENCHMARK(BM_ReadLineLong);
BENCHMARK(BM_ReadLineLongInPieces);
BENCHMARK(BM_ReadWholeHeaderLine);

}  // namespace
}  // namespace kelvanto::micro
