#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "output/field_text.h"

namespace kelvanto::micro {
namespace {

struct FieldCase {
  std::string_view token;
  int width;
  bool is_integer;
  int decimals;
};

// The fields of a typical output line: whole numbers, negatives, fixed-point values
// below and above 1, a value padded with zeros, and values the line does not reach.
constexpr FieldCase typical_fields[] = {
    {"11835", 6, true, 0}, {"-4", 5, true, 0},    {"668", 7, true, 0},    {"2546.2", 7, false, 1},
    {"403.79", 8, false, 2}, {".5", 7, false, 3}, {"-0.25", 7, false, 3}, {"639", 10, false, 3},
    {"", 2, true, 0},      {"", 6, false, 2},
};

void BM_AppendNumberFields(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (const FieldCase& field : typical_fields)
      append_number_field(line, field.width, field.token, field.is_integer, field.decimals);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::size(typical_fields)));
}

void BM_AppendBlankField(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (int i = 0; i < 10; ++i) append_blank_field(line, 6);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10);
}

BENCHMARK(BM_AppendNumberFields);
BENCHMARK(BM_AppendBlankField);

}  // namespace
}  // namespace kelvanto::micro
