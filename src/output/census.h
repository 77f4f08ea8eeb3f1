#pragma once

#include "common/session.h"
#include "base/tables.h"

namespace kelvanto {

// The first pass over the data section: counts the cases and measures every variable.
void take_census(Session& session, RunTables& tables);

}  // namespace kelvanto
