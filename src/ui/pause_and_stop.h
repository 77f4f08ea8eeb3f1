#pragma once

#include "ui/ui.h"

namespace kelvanto {

// The orderly early end of a run: asks for Enter, returns to the text screen, writes
// "Stop - Program terminated." and ends the run (exit status 1). It never returns: it
// throws RunStopped, which only the driver's outermost frame catches.
[[noreturn]] void pause_and_stop(Ui& ui);

}  // namespace kelvanto
