#pragma once

#include "common/session.h"
#include "common/tables.h"

namespace kelvanto {

// Passes over the gap lines, reads the value-label section into the label tables and
// returns at the begin-data line: either just after it (read and counted) or just
// before it (seen by the look-ahead).
void read_value_labels(Session& session, RunTables& tables);

}  // namespace kelvanto
