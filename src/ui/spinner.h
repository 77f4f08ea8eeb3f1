#pragma once

#include <cstdint>

#include "ui/ui.h"

namespace kelvanto {

// One step of a long pass. Every fourth call turns the console character at column
// 50, row 20 through "-", "\", "|" and "/"; the counters are shared by all callers.
void spin_progress(Ui& ui);

// What count calls of spin_progress do, for a pass that deals with lines in blocks:
// every step is told to the frontend, and the screen is left as those calls would have
// left it, but at most two turns are drawn, so that the cost follows the blocks and not
// the lines.
void spin_progress_lines(Ui& ui, std::int64_t count);

}  // namespace kelvanto
