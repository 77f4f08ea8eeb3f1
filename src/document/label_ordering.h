#pragma once

#include "base/tables.h"
#include "common/session.h"

namespace kelvanto {

// Orders each variable's labels by code within its own block of slots.
void sort_labels(Session& session, RunTables& tables);

}  // namespace kelvanto
