#pragma once

#include "base/tables.h"
#include "common/session.h"

namespace kelvanto {

// Lays out the fields, settles the variables without data with the user, writes the
// dictionary section and shows the format text.
void write_dictionary(Session& session, RunTables& tables);

}  // namespace kelvanto
