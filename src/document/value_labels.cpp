#include "document/value_labels.h"

namespace kelvanto {

// Not built yet: the value label reader comes with the value label work.
void read_value_labels(Session&, RunTables&) {}

}  // namespace kelvanto
