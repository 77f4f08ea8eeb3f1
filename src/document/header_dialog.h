#pragma once

#include "base/fixed_text.h"
#include "document/header_reading.h"

namespace kelvanto {

// Asks what to do with a first line whose first word is not the header keyword. True:
// the line is the first name line. False: the line is passed over and the next line is
// tested. A user who wants neither ends the run here (it does not return then).
bool header_dialog_takes_line(HeaderReading& reading, const Name& first_word);

}  // namespace kelvanto
