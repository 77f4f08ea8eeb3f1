#pragma once

#include <string>

#include "base/tables.h"
#include "document/header_reading.h"

namespace kelvanto {

// The number of a listed name with its leading blanks (5, 3 or 1 for one, two or three
// digits) and the terminator.
std::string panel_number_text(int number);

// Lists variable number in the panel on the right-hand side of the screen. The panel
// holds 24 rows; from the 25th name on it wraps to row 1, erasing the entry that stood
// there and greying the oldest entry still listed, on the row below.
void show_in_name_panel(HeaderReading& reading, const RunTables& tables, int number);

}  // namespace kelvanto
