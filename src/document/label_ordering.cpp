#include "document/label_ordering.h"

namespace kelvanto {

// Not built yet: the label ordering comes with the value label work.
void sort_labels(Session&, RunTables&) {}

}  // namespace kelvanto
