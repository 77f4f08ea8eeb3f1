#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "output/syntax_file.h"
#include "testing/test_platform.h"

namespace kelvanto::micro {
namespace {

// Names that differ only in letter case: every one after the first needs a made name,
// and all of them the same base.
void BM_SyntaxNamesThatClash(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int k = 0; k < count; ++k) {
    std::string name = "abcdefghijklmno";
    for (int bit = 0; bit < 15; ++bit)
      if ((k >> bit) & 1) name[static_cast<std::size_t>(bit)] = static_cast<char>(name[bit] - 'a' + 'A');
    names.push_back(name);
  }
  RunTables tables;
  define_variables(tables, names);
  tables.is_dropped.assign(tables.variable_count, false);
  for (auto _ : state) {
    const OneBased<std::string> made = syntax_names(tables);
    benchmark::DoNotOptimize(made.items.data());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_SyntaxNamesThatClash)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 15)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace kelvanto::micro
