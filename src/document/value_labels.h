#pragma once

#include <string_view>

#include "base/tables.h"
#include "document/header_reading.h"

namespace kelvanto {

// Passes over the gap lines, reads the value-label section into the label tables and
// returns at the begin-data line: either just after it (read and counted) or just
// before it (seen by the look-ahead).
void read_value_labels(HeaderReading& reading, RunTables& tables);

// The begin-data spellings known outside the label section ("begin data", "Begin data",
// "Begin Data" in the first ten characters): before the section, to the look-ahead, and
// to the driver's data header check.
bool is_begin_data(std::string_view text);

}  // namespace kelvanto
