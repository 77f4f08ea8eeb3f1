#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "output/field_text.h"
#include "testing/value_reference.h"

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
    {"11835", 6, true, 0},   {"-4", 5, true, 0},  {"668", 7, true, 0},    {"2546.2", 7, false, 1},
    {"403.79", 8, false, 2}, {".5", 7, false, 3}, {"-0.25", 7, false, 3}, {"639", 10, false, 3},
    {"", 2, true, 0},        {"", 6, false, 2},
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

// The data writer's way: each field put in place, from the last to the first, as one
// eight-byte store where the text allows it.
void BM_PutNumberFields(benchmark::State& state) {
  constexpr std::size_t room = 8;
  int line_length = 0;
  for (const FieldCase& field : typical_fields) line_length += field.width;
  std::string tokens;
  for (const FieldCase& field : typical_fields) (tokens += field.token) += ' ';
  tokens.append(16, ' ');
  std::string buffer(room + static_cast<std::size_t>(line_length), ' ');
  for (auto _ : state) {
    std::memset(buffer.data(), ' ', buffer.size());
    char* field_end = buffer.data() + buffer.size();
    const char* token_end = tokens.data() + tokens.size() - 16 - 1;
    for (auto field = std::rbegin(typical_fields); field != std::rend(typical_fields); ++field) {
      const std::string_view token(token_end - field->token.size(), field->token.size());
      if (!put_number_word(field_end, token, tokens.data() + tokens.size(), field->is_integer,
                           field->decimals))
        put_number_text(field_end, token, field->is_integer, field->decimals);
      field_end -= field->width;
      token_end -= field->token.size() + 1;
    }
    benchmark::DoNotOptimize(buffer.data());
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
BENCHMARK(BM_PutNumberFields);
BENCHMARK(BM_AppendBlankField);

}  // namespace
}  // namespace kelvanto::micro
