#pragma once

#include "base/tables.h"
#include "common/session.h"

namespace kelvanto {

// The first pass over the data section: counts the cases and measures every variable.
void take_census(Session& session, RunTables& tables);

}  // namespace kelvanto
