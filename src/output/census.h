#pragma once

#include "base/tables.h"
#include "output/data_passes.h"

namespace kelvanto {

// The first pass over the data section: counts the cases and measures every variable.
void take_census(DataPasses& passes, RunTables& tables);

}  // namespace kelvanto
