#pragma once

#include <chrono>

// SIGTERM, SIGINT and SIGHUP to the runner while a run is under way (a host
// cancelling it, Ctrl-C at a terminal). Caught instead of ending the runner
// at once, they let the run end its command the way a time-out does (the
// process group killed and reaped, temporary files removed, a test proxy
// stopped); the entry point then exits with 128 + the signal. SIGKILL cannot
// be caught.
namespace kost_common::termination_signals {

// Catches the three signals for its lifetime, then puts back what was there
// before. One at a time in a process.
class Catcher {
 public:
  Catcher();
  ~Catcher();
  Catcher(const Catcher&) = delete;
  Catcher& operator=(const Catcher&) = delete;

  // The first of the signals received while catching, or 0.
  int received() const;
};

// Whether a Catcher is active, so that a wait must also watch for a signal.
bool catching();

// The first signal received since the active Catcher began, or 0.
int received();

// Sleeps for `duration`, or less when a caught signal arrives meanwhile.
void sleep_unless_signalled(std::chrono::milliseconds duration);

}  // namespace kost_common::termination_signals
