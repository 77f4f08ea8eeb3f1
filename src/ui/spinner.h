#pragma once

#include "ui/ui.h"

namespace kelvanto {

// One step of a long pass. Every fourth call turns the console character at column
// 50, row 20 through "-", "\", "|" and "/"; the counters are shared by all callers.
void spin_progress(Ui& ui);

}  // namespace kelvanto
