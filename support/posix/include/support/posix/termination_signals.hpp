#pragma once

#include <chrono>

// SIGTERM, SIGINT and SIGHUP to a program while it waits on a child (a host
// cancelling a run, Ctrl-C at a terminal). Caught instead of ending the
// program at once, they let the wait end its child the way a time-out does
// and clean up; the program then exits with 128 + the signal. SIGKILL cannot
// be caught. A signal that was ignored when catching began (SIGHUP under
// nohup) stays ignored.
namespace support::posix::termination_signals {

// Catches the three signals for its lifetime, then puts back what was there
// before. It also watches SIGCHLD, only to wake a sleeping wait when a child
// ends (a disposition of SIG_IGN is left as it is). One at a time in a
// process.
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

// Sleeps for `duration`, or less when a caught signal arrives or a child of
// the program ends meanwhile (also one that ended since the last sleep), so
// that a polling wait sees an exit at once instead of at its next step.
void sleep_until_signal_or_child_exit(std::chrono::milliseconds duration);

}  // namespace support::posix::termination_signals
