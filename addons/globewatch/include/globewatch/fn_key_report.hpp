#pragma once

#include <cstdint>
#include <functional>

namespace globewatch {

// What the monitor reports: the kinds keep their numbers on the way to
// JavaScript ("down", "up", "other").
enum class FnKeyKind : std::int32_t { Down = 0, Up = 1, Other = 2 };

// One report, made on the monitor thread.
struct FnKeyReport {
  std::int32_t kind = 0;
  // System uptime in milliseconds when the report was made.
  double uptime = 0;
};

// Where the reports go; called on the monitor thread.
using ReportFunction = std::function<void(const FnKeyReport&)>;

}  // namespace globewatch
