#pragma once

#include "base/tables.h"
#include "document/header_reading.h"

namespace kelvanto {

// Orders each variable's labels by code within its own block of slots.
void sort_labels(HeaderReading& reading, RunTables& tables);

}  // namespace kelvanto
