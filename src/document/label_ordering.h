#pragma once

#include "common/session.h"
#include "base/tables.h"

namespace kelvanto {

// Orders each variable's labels by code within its own block of slots.
void sort_labels(Session& session, RunTables& tables);

}  // namespace kelvanto
