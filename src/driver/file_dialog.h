#pragma once

#include <string>
#include <string_view>

#include "common/session.h"

namespace kelvanto {

// The console dialog that names and opens the two files: it asks until an existing
// document is named, then for the output file (a new name creates it, an existing one
// is overwritten only after "Y" or "y"; any other answer leaves it to be named when the
// first output line is written).
void select_files(Session& session);

// Writes one line to the output file, opening it first when the dialog left it
// unopened (the name then comes from the command line or the "UNIT 2? " prompt).
void write_output_line(Session& session, std::string_view line);

// A typed name with its leading and trailing blanks dropped, as it is used to test for
// and open a file.
std::string trimmed_name(std::string_view typed);

}  // namespace kelvanto
