#pragma once

#include "base/fixed_text.h"
#include "common/session.h"

namespace kelvanto {

// Asks for a new name in place of a repeated one, until the typed name is not blank.
// The new name is the first 15 characters exactly as typed; the caller checks it
// against the stored names again.
Name ask_new_name(Session& session, const Name& repeated);

}  // namespace kelvanto
