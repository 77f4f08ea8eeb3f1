#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/session.h"

namespace kelvanto {

// The files written beside the output (the syntax file, the SPSS and Stata files) are
// settled on the text screen right after the output, in the order the command line
// names them, and each is handled as the output is: written to a temporary file beside
// its name, which the name gets only when the conversion completes.

// Settles one such file, kind naming it in the dialog ("syntax file"). A new name is
// created at once ("Syntax file will be created:"); an existing file gets the overwrite
// question, and any answer but yes ends the run in order with the file untouched. A
// name that cannot be created, or that is the document, is a fatal error.
std::unique_ptr<OutputFile> begin_side_file(Session& session, const std::string& name, std::string_view kind);

// Puts a file beside the output in place, after the output. A failure is fatal and says
// that the output is complete all the same.
void complete_side_file(Session& session, OutputFile& file);

// Settles every file beside the output that the command line asks for, in its order.
void begin_side_files(Session& session);

// The kind of a statistics package's file, as the dialog and the messages name it.
std::string_view stats_file_kind(StatsFormat format);

}  // namespace kelvanto
