#pragma once

#include "base/tables.h"
#include "output/data_passes.h"

namespace kelvanto {

// The second pass over the data section: one fixed-column line per case.
void write_data(DataPasses& passes, RunTables& tables);

}  // namespace kelvanto
