#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/geometry.hpp"

namespace platform {

using CGDirectDisplayID = std::uint32_t;
using CGError = std::int32_t;
inline constexpr CGError kCGErrorSuccess = 0;
inline constexpr CGError kCGErrorFailure = 1000;

// Core Graphics display services.
class Displays {
 public:
  virtual ~Displays() = default;

  // CGGetActiveDisplayList: with `ids` null only the count is given; else at
  // most `maxDisplays` ids are written and `count` says how many.
  virtual CGError getActiveDisplayList(std::uint32_t maxDisplays, CGDirectDisplayID* ids, std::uint32_t* count) = 0;
  // CGDisplayMirrorsDisplay: the display it mirrors, or 0.
  virtual CGDirectDisplayID displayMirrorsDisplay(CGDirectDisplayID display) = 0;
  // CGDisplayBounds, in desktop points.
  virtual Rect displayBounds(CGDirectDisplayID display) = 0;
  // CGDisplayModeGetPixelWidth of CGDisplayCopyDisplayMode; nothing without a
  // current mode.
  virtual std::optional<std::size_t> currentModePixelWidth(CGDirectDisplayID display) = 0;
};

}  // namespace platform
