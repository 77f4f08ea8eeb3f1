#pragma once

#include "base/tables.h"
#include "platform/file_services.h"

namespace kelvanto {

// The document stands at its data header line or at its first data line. A header
// ("begin data", "Begin Data" or "Begin data" in its first ten characters) is consumed
// and counted; any other line is given back to be read as data. A document that ends
// here has an empty data section.
void check_data_header(DocumentFile& document, RunTables& tables);

// Goes back to the top of the document and passes over the header_line_count lines
// before the data section, so the next line read is the first data line.
void rewind_and_skip(DocumentFile& document, const RunTables& tables);

}  // namespace kelvanto
