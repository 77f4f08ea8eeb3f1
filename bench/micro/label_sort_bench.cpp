// The label ordering of one variable with many labels given in falling order of code:
// the case that an exchange sort would take quadratic time for.
#include <benchmark/benchmark.h>

#include <string>

#include "document/label_ordering.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

void BM_SortLabelsFalling(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TestPlatform t;
  define_variables(t.tables, {"x"});
  for (auto _ : state) {
    state.PauseTiming();
    t.tables.label_codes.assign(0, 0);
    t.tables.label_texts.assign(0, LabelText{});
    for (int k = 0; k < count; ++k) {
      t.tables.label_codes.push_back(count - k);
      t.tables.label_texts.push_back(LabelText("l" + std::to_string(count - k)));
    }
    t.tables.label_first[1] = 1;
    t.tables.label_count[1] = count;
    t.tables.label_total = count;
    state.ResumeTiming();
    sort_labels(t.header(), t.tables);
    benchmark::DoNotOptimize(t.tables.label_codes[1]);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortLabelsFalling)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvanto
