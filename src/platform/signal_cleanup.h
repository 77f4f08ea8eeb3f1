#pragma once

#include <signal.h>

#include <string>

namespace kelvanto {

// Temporary files that a signal which ends the program (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM) removes before the program dies of it. The handler does only
// what is safe in a signal handler: it unlinks the files registered here and raises the signal again with its
// default action, so the program still ends as the signal means.

// Installs the handler. A signal that was ignored when the program started stays
// ignored (a run started with nohup, or in the background of a script).
void install_signal_cleanup();

// Registers path for removal; the number returned is given to forget_on_signal. -1 when
// the path cannot be registered (too long, or every place taken).
int remove_on_signal(const std::string& path);
void forget_on_signal(int entry);

// Removes the registered files now, for a path that ends the program at once without
// unwinding (async-signal-safe, like the handler).
void remove_registered_files();

// Holds the cleanup signals back while it lives, so that a rename and the forgetting of
// its temporary file happen as one step for a signal.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace kelvanto
