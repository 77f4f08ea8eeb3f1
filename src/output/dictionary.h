#pragma once

#include "base/tables.h"
#include "output/data_passes.h"

namespace kelvanto {

// Lays out the fields, settles the variables without data with the user, writes the
// dictionary section and shows the format text.
void write_dictionary(DataPasses& passes, RunTables& tables);

}  // namespace kelvanto
