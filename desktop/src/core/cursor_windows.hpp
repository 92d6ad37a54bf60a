#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "platform/cf_value.hpp"

namespace deskpilot {

// The window numbers of the host's agent-cursor windows. Every window-list
// reading treats them as absent. The lock guards only the set.
class CursorWindows {
 public:
  // Replaces the whole set (an empty list clears it).
  void replace(const std::vector<std::int64_t>& numbers);
  bool contains(std::int64_t number) const;

 private:
  mutable std::mutex lock_;  // cursorWindowLock
  std::set<std::int64_t> numbers_;
};

// The process-wide set, created on first use.
CursorWindows& cursorWindows();

// A window-list entry whose number is a registered cursor window; the owner
// is not looked at.
bool isAgentCursor(const CursorWindows& cursors, const platform::CFValue& entry);

}  // namespace deskpilot
