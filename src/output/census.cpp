#include "output/census.h"

namespace kelvanto {

// Not built yet: comes with the conversion work.
void take_census(Session&, RunTables&) {}

}  // namespace kelvanto
