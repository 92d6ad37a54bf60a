#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/desk.hpp"
#include "core/observation.hpp"
#include "input/pointer_windows.hpp"
#include "platform/accessibility.hpp"
#include "platform/geometry.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

// What the system would hit at a point: the accessibility element there and
// its place among the observed elements, the observed window it belongs to,
// and the window the window server shows there.
namespace deskpilot {

// The longest chain reported.
inline constexpr std::size_t kMaxChainEntries = 64;

// The hit element and its ancestors, nearest first: each one's index among
// the observed elements, or nothing for an element the observation did not
// record.
using Chain = std::vector<std::optional<std::size_t>>;

// Climbs "AXParent" from the element for at most kMaxChainEntries entries;
// a parent that cannot be read ends the chain. No messaging time-out is set
// here.
Chain chain(platform::Accessibility& ax, const platform::Element& element, const std::vector<platform::Element>& refs);

// The hit objects: {"status": "unavailable"} or {"status": "none"}, and
// {"status": "ok", "chain": [...]} with null for unobserved entries.
support::json::Value hitStatus(std::string_view status);
support::json::Value hitFound(const Chain& chain);

// An accessibility hit test at a point, asked of the system-wide element or
// an application's element: the element it found, or else the hit object
// that says why there is none ("none" for no value, "unavailable" for any
// other error).
struct ElementHit {
  std::optional<platform::Element> element;
  support::json::Value status;
};
ElementHit hitTest(platform::Accessibility& ax, const platform::Element& asked, platform::Point point);

// The window at the point among the windows under it, front to back: the
// frontmost ordinary (layer 0) window, unless a window of another layer in
// front of it belongs to the process of the hit element; then the frontmost
// such window.
std::optional<std::uint32_t> windowAt(std::span<const PointerWindow> windows, std::optional<pid_t> hitPid);

// The three facts of the point hit test, null when not established.
struct PointHit {
  support::json::Value hit;
  std::optional<std::string> hitWindowId;
  std::optional<std::string> windowAtPoint;
};

// Runs the system-wide hit test at the point unless one of this process's
// windows lies there in front; `systemWide` carries its messaging time-out
// and `windowId` is the request's window, which names the results that
// denote the same window.
PointHit pointHitTest(const Desk& desk, const AXReader& reader, const Observation& observation,
                      const platform::Element& systemWide, platform::Point point,
                      const std::optional<std::string>& windowId);

}  // namespace deskpilot
