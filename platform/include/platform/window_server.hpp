#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cf_value.hpp"

namespace platform {

// CGWindowListOption bits, with the system's numbers.
inline constexpr std::uint32_t kCGWindowListOptionAll = 0;
inline constexpr std::uint32_t kCGWindowListOptionOnScreenOnly = 1 << 0;
inline constexpr std::uint32_t kCGWindowListOptionOnScreenAboveWindow = 1 << 1;
inline constexpr std::uint32_t kCGWindowListOptionOnScreenBelowWindow = 1 << 2;
inline constexpr std::uint32_t kCGWindowListOptionIncludingWindow = 1 << 3;
inline constexpr std::uint32_t kCGWindowListExcludeDesktopElements = 1 << 4;

inline constexpr std::uint32_t kCGNullWindowID = 0;

// Keys of a window-list entry. Bounds are a dictionary with "X", "Y", "Width"
// and "Height".
inline constexpr std::string_view kCGWindowNumber = "kCGWindowNumber";
inline constexpr std::string_view kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr std::string_view kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr std::string_view kCGWindowLayer = "kCGWindowLayer";
inline constexpr std::string_view kCGWindowBounds = "kCGWindowBounds";
inline constexpr std::string_view kCGWindowName = "kCGWindowName";
inline constexpr std::string_view kCGWindowIsOnscreen = "kCGWindowIsOnscreen";
inline constexpr std::string_view kCGWindowAlpha = "kCGWindowAlpha";

// The window server's list of windows (CGWindowListCopyWindowInfo).
class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // The entries front to back as an array of dictionaries; nothing when the
  // list cannot be read.
  virtual std::optional<CFValue> copyWindowInfo(std::uint32_t option, std::uint32_t relativeToWindow) = 0;

  // CGPreflightScreenCaptureAccess: never prompts.
  virtual bool preflightScreenCaptureAccess() = 0;
};

// Reads the rectangle of a kCGWindowBounds dictionary
// (CGRectMakeWithDictionaryRepresentation); nothing unless all four numbers
// are there.
std::optional<Rect> rectFromDictionary(const CFValue& bounds);

}  // namespace platform
