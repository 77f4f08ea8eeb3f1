#include "document/label_ordering.h"

#include <utility>

#include "driver/spinner.h"

namespace kelvanto {

// An exchange sort of each block in passes of neighbouring pairs. Passes never end
// early, and equal codes are never exchanged, so they keep their document order.
void sort_labels(Session& session, RunTables& tables) {
  for (int v = 1; v <= tables.variable_count; ++v) {
    spin_progress(session);
    const int n = tables.label_count[v];
    if (n <= 0) continue;
    const int b = tables.label_first[v] - 1;
    for (int i = 1; i <= n - 1; ++i) {
      spin_progress(session);
      for (int j = 1; j <= n - i; ++j) {
        const int k = b + j;
        if (tables.label_codes[k] > tables.label_codes[k + 1]) {
          std::swap(tables.label_codes[k], tables.label_codes[k + 1]);
          std::swap(tables.label_texts[k], tables.label_texts[k + 1]);
        }
      }
    }
  }
}

}  // namespace kelvanto
