#include "core/cursor_windows.hpp"

#include "platform/window_server.hpp"

namespace deskpilot {

void CursorWindows::replace(const std::vector<std::int64_t>& numbers) {
  std::set<std::int64_t> next(numbers.begin(), numbers.end());
  std::scoped_lock lock(lock_);
  numbers_ = std::move(next);
}

bool CursorWindows::contains(std::int64_t number) const {
  std::scoped_lock lock(lock_);
  return numbers_.contains(number);
}

CursorWindows& cursorWindows() {
  // Never destroyed: worker threads may still read it while the process ends.
  static CursorWindows* shared = new CursorWindows();
  return *shared;
}

bool isAgentCursor(const CursorWindows& cursors, const platform::CFValue& entry) {
  const platform::CFValue* number = entry.find(platform::kCGWindowNumber);
  if (!number || number->kind() != platform::CFValue::Kind::Integer) return false;
  return cursors.contains(number->integer());
}

}  // namespace deskpilot
