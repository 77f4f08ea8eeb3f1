#pragma once

#include <stdexcept>
#include <string>

namespace kelvanto {

// Exit statuses of a run.
inline constexpr int EXIT_COMPLETED = 0;
inline constexpr int EXIT_STOPPED = 1;
inline constexpr int EXIT_FATAL = 2;

// A file that cannot be opened, read or written, or console input that ended: the run
// ends at once with one line on standard error.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The fatal error of a document that no longer holds the lines the first pass read.
inline constexpr const char* DOCUMENT_CHANGED = "the input document changed while it was read";

// Thrown by pause_and_stop once the stop message is written; only the driver's
// outermost frame catches it.
struct RunStopped {};

}  // namespace kelvanto
