#include "platform/signal_cleanup.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kelvanto {
namespace {

// Every signal whose default action ends the program and that a user or a script sends
// to end it, or that a run may get by accident.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// One run has one output; a few places leave room for tests that open several.
constexpr int ENTRY_COUNT = 8;
constexpr std::size_t PATH_ROOM = 4096 + 64;

struct Entry {
  volatile sig_atomic_t in_use = 0;
  char path[PATH_ROOM] = {};
};
Entry entries[ENTRY_COUNT];

sigset_t cleanup_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : cleanup_signals) sigaddset(&set, sig);
  return set;
}

void remove_entries() {
  for (Entry& entry : entries)
    if (entry.in_use) ::unlink(entry.path);
}

extern "C" void remove_and_die(int sig) {
  const int saved_errno = errno;
  remove_entries();
  // The signal is blocked while its handler runs: raised again with its default action,
  // it ends the program as soon as the handler returns.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

void install_signal_cleanup() {
  for (int sig : cleanup_signals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    action.sa_mask = cleanup_set();  // one cleanup at a time
    action.sa_flags = 0;
    ::sigaction(sig, &action, nullptr);
  }
}

int remove_on_signal(const std::string& path) {
  if (path.size() >= PATH_ROOM) return -1;
  SignalsHeld held;
  for (int i = 0; i < ENTRY_COUNT; ++i) {
    Entry& entry = entries[i];
    if (entry.in_use) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    entry.in_use = 1;
    return i;
  }
  return -1;
}

void remove_registered_files() { remove_entries(); }

void forget_on_signal(int entry) {
  if (entry < 0 || entry >= ENTRY_COUNT) return;
  SignalsHeld held;
  entries[entry].in_use = 0;
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = cleanup_set();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace kelvanto
