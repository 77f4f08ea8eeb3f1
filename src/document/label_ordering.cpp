#include "document/label_ordering.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "ui/spinner.h"

namespace kelvanto {

// Each variable's block is put in ascending order of its codes; labels with equal
// codes keep their document order. The spinner turns once per variable and once more
// for every label after a block's first, as the passes of an exchange sort would turn
// it, so the screen shows the same; the sort itself takes n log n.
void sort_labels(HeaderReading& reading, RunTables& tables) {
  std::vector<int> order;
  std::vector<int> codes;
  std::vector<LabelText> texts;
  for (int v = 1; v <= tables.variable_count; ++v) {
    spin_progress(reading.ui);
    const int n = tables.label_count[v];
    if (n <= 0) continue;
    for (int i = 1; i <= n - 1; ++i) spin_progress(reading.ui);
    const int first = tables.label_first[v];
    order.resize(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return tables.label_codes[a] < tables.label_codes[b]; });
    codes.clear();
    texts.clear();
    for (int slot : order) {
      codes.push_back(tables.label_codes[slot]);
      texts.push_back(tables.label_texts[slot]);
    }
    for (int k = 0; k < n; ++k) {
      tables.label_codes[first + k] = codes[static_cast<std::size_t>(k)];
      tables.label_texts[first + k] = texts[static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace kelvanto
