#pragma once

#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/on_screen_window.hpp"
#include "core/registry.hpp"
#include "core/request_records.hpp"
#include "observe/ax_window_candidate.hpp"
#include "platform/element.hpp"

// The small rules the observation applies while it lists windows and walks
// accessibility trees. All are pure apart from the alias lookup.
namespace deskpilot {

// One pending element of the tree walk.
struct WalkEntry {
  platform::Element ref;
  std::optional<std::int64_t> parent;  // element index of the parent
  std::int64_t depth = 0;
  std::string windowId;
  std::string parentRole;
};

// One window considered by the observation.
struct WindowRow {
  OnScreenWindow window;
  std::optional<AXWindowCandidate> candidate;
  std::optional<std::string> reason;
  std::string id;
};

// One entry per child, in the order read, one level below the parent.
std::vector<WalkEntry> childWalkEntries(const std::vector<platform::Element>& children,
                                        std::optional<std::int64_t> parent, std::int64_t parentDepth,
                                        const std::string& windowId, const std::string& parentRole);

// The rows the request's scope keeps, in their order: every row for
// "desktop"; the foreground window's rows for "foreground_window"; for any
// other kind the rows of the scope's window id after alias resolution.
std::vector<WindowRow> windowsInScope(Registry& registry, const std::vector<WindowRow>& rows,
                                      const ObserveRequest& request, const std::optional<std::string>& foreground);

// Whether the walk met the element already (CFEqual, not object identity).
bool isVisitedElement(const std::vector<platform::Element>& visited, const platform::Element& element);

// The elements a walk met, compared as CFEqual compares them (by element,
// not by object) and kept by hash, so that a large tree costs the same per
// element as a small one. Only the element's identity is kept, in storage
// that grows in large blocks and is released at once: the set holds no
// reference, and a look-up never reaches back into elements met long ago
// nor into entries scattered over the heap.
class VisitedElements {
 public:
  VisitedElements() = default;
  VisitedElements(const VisitedElements&) = delete;
  VisitedElements& operator=(const VisitedElements&) = delete;

  // Adds the element; false when the walk met it before.
  bool insert(const platform::Element& element);

 private:
  std::pmr::monotonic_buffer_resource storage_;
  std::pmr::unordered_set<std::uint64_t> ids_{&storage_};
  bool null_ = false;
};

// Whether the candidate's window element is already recorded under some id.
bool isKnownWindowElement(const std::map<std::string, platform::Element>& windows, const AXWindowCandidate& candidate);

}  // namespace deskpilot
