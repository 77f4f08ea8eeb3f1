#pragma once

#include "base/tables.h"
#include "document/header_reading.h"
#include "document/line_reader.h"

namespace kelvanto {

// Takes the next word of a line: skips blanks, commas and tabs, takes up to 15
// characters of the word (never part of a UTF-8 character), and leaves position on the
// separator that ended it or at limit. no_word when the line holds no further word.
void next_word(Name& word, std::string_view text, int limit, int& position, bool& no_word);

// Finds the header line (with its dialog), reads the variable names into the variable
// table (with the renaming dialog for repeated names) and lists them in the name panel.
// Sets header_line_count to 0 first; the line reader counts every line read.
void read_variable_list(HeaderReading& reading, RunTables& tables);

}  // namespace kelvanto
