#pragma once

#include <string>
#include <vector>

#include "base/tables.h"
#include "driver/session.h"

namespace kelvanto {

// The syntax file that --syntax names, handled as the output is: it is written to a
// temporary file beside its name, and the name gets it only when the conversion
// completes.

// Settles the syntax file on the text screen, right after the output file. A new name is
// created at once ("Syntax file will be created:"); an existing file gets the overwrite
// question, and any answer but yes ends the run in order with the file untouched. A
// name that cannot be created, or that is the document, is a fatal error (the file
// dialog refuses the syntax file's name as the output). Nothing happens without
// --syntax.
void begin_syntax_file(Session& session);

// Writes the syntax for the conversion just written into the temporary file; returns
// what it reads otherwise than the dictionary gives it, for standard error.
std::vector<std::string> write_syntax_file(Session& session, const RunTables& tables);

// Puts the syntax file in place, after the output. A failure is fatal and says that
// the output is complete all the same.
void complete_syntax_file(Session& session);

}  // namespace kelvanto
