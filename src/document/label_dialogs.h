#pragma once

#include "base/fixed_text.h"
#include "base/tables.h"
#include "document/header_reading.h"

namespace kelvanto {

// Looks the name of a label line up in the variable table, exactly (case included).
// A failed lookup adds one to reading.label_dialogs.undefined_count.
void find_variable(HeaderReading& reading, const RunTables& tables, const Name& word, int& number,
                   bool& found);

// The variable a label line gives labels for: found by name (and shown in colour 11),
// or chosen by the user after the undefined-name message. The sixth name that is not a
// variable ends the run.
int resolve_label_variable(HeaderReading& reading, const RunTables& tables, const Name& word);

// Blacks out the variable line of the last variable found by name, if any.
void erase_variable_line(HeaderReading& reading, const RunTables& tables);

// A second label line for variable v: the refusal notice, a pause for Enter, then the
// notice is erased.
void refuse_repeated_labels(HeaderReading& reading, const RunTables& tables, int v);

// The document ended before its begin-data line: the message and the orderly stop.
[[noreturn]] void stop_at_premature_end(HeaderReading& reading, RunTables& tables);

}  // namespace kelvanto
