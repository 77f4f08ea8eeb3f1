#pragma once

#include "base/tables.h"
#include "common/session.h"

namespace kelvanto {

// The second pass over the data section: one fixed-column line per case.
void write_data(Session& session, RunTables& tables);

}  // namespace kelvanto
