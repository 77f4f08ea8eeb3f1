#pragma once

#include "base/tables.h"
#include "document/line_reader.h"

namespace kelvanto {

// Keywords are known only in the spellings listed where they are compared; a document
// written with "BEGIN DATA" or "VALUE LABELS" in other places then ends before its
// data without a word about why. The header readers give every line that was not a
// keyword where it stood to note_keyword_in_other_case, which keeps the first one that
// would be a keyword in lower case, for the hint after such a stop.

// Notes line, just read and counted, when it is the first whose opening characters are
// the begin-data keyword ("begin data") in some letter case, or, where a value-label
// header may stand (before the section), the value-label keyword ("value label").
void note_keyword_in_other_case(RunTables& tables, const document_line& line, bool header_may_stand);

}  // namespace kelvanto
