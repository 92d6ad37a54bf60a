#pragma once

namespace deskpilot {

// The deadline, in seconds of system uptime, that bounds a sequence of
// accessibility reads. Operations without a bound pass no budget.
struct DesktopReadBudget {
  double deadline = 0;
};

}  // namespace deskpilot
