#pragma once

#include "common/session.h"
#include "base/tables.h"

namespace kelvanto {

// The second pass over the data section: one fixed-column line per case.
void write_data(Session& session, RunTables& tables);

}  // namespace kelvanto
