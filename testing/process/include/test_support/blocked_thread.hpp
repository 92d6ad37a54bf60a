#pragma once

// Lets a test prove that another thread of this process is asleep inside a
// system call (a read, a poll) before it does what should wake it, instead
// of sleeping and hoping the thread got there.

#include <sys/types.h>

#include <vector>

namespace test_support {

// The calling thread's kernel id.
pid_t current_thread_id();

// The system-call numbers of poll(2) on this machine (poll and ppoll).
std::vector<long> poll_calls();

// Returns once thread `tid` of this process sleeps inside one of `calls`;
// fails the test (and returns) after ten seconds without that.
void wait_until_blocked(pid_t tid, const std::vector<long>& calls);

}  // namespace test_support
