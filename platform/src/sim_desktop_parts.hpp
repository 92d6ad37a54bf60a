#pragma once

// The simulated desktop's private records, shared by its source files.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace platform::sim {

inline constexpr ElementId kSystemWideElement = 1;
// Application elements of processes the desktop does not know: they answer
// like an application that is not there.
inline constexpr ElementId kUnknownApplicationBase = ElementId{1} << 62;

// A kCGWindowBounds dictionary.
CFValue boundsDictionary(const Rect& bounds);
// The integer under `key` of a window-list entry, if it holds one.
std::optional<std::int64_t> integerField(const CFValue::Dictionary& entry, std::string_view key);

struct Desktop::Attribute {
  CFValue value;  // null: no value
  AXError error = AXError::Success;
  bool settable = false;
  double delay = 0;
};

struct Desktop::Node {
  pid_t pid = 0;
  bool alive = true;
  AXError error = AXError::Success;
  double delay = 0;
  std::map<std::string, Attribute, std::less<>> attributes;
  std::map<std::string, std::function<AXResult<CFValue>(const CFValue&)>, std::less<>> parameterized;
  std::vector<std::string> actions;
};

struct Desktop::WindowEntry {
  CFValue::Dictionary entry;
  bool desktopElement = false;
};

struct Desktop::Admission {
  CallRecord call;
  AXError refusal = AXError::Success;
  double delay = 0;
};

}  // namespace platform::sim
