#pragma once

#include "base/fixed_text.h"
#include "document/header_reading.h"

namespace kelvanto {

// Asks for a new name in place of a repeated one, until the typed name is not blank.
// The new name is the first 15 characters exactly as typed, but a cut never ends in
// part of a UTF-8 character (those bytes become blanks); the caller checks it against
// the stored names again.
Name ask_new_name(HeaderReading& reading, const Name& repeated);

}  // namespace kelvanto
