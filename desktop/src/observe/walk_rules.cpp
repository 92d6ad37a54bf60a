#include "observe/walk_rules.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "observe/observe.hpp"

namespace deskpilot {

std::vector<WalkEntry> childWalkEntries(const std::vector<platform::Element>& children,
                                        std::optional<std::int64_t> parent, std::int64_t parentDepth,
                                        const std::string& windowId, const std::string& parentRole) {
  std::vector<WalkEntry> entries;
  entries.reserve(children.size());
  for (const auto& child : children) entries.push_back(WalkEntry{child, parent, parentDepth + 1, windowId, parentRole});
  return entries;
}

std::vector<WindowRow> windowsInScope(Registry& registry, const std::vector<WindowRow>& rows,
                                      const ObserveRequest& request, const std::optional<std::string>& foreground) {
  const std::string& kind = request.scope.kind;
  if (kind == kScopeDesktop) return rows;
  std::optional<std::string> wanted;
  if (kind == kScopeForegroundWindow) {
    wanted = foreground;
  } else if (request.scope.windowId) {
    wanted = registry.publicWindowId(*request.scope.windowId);
  }
  std::vector<WindowRow> kept;
  if (!wanted) return kept;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
               [&](const WindowRow& row) { return row.id == *wanted; });
  return kept;
}

bool isVisitedElement(const std::vector<platform::Element>& visited, const platform::Element& element) {
  return std::find(visited.begin(), visited.end(), element) != visited.end();
}

bool VisitedElements::insert(const platform::Element& element) {
  // Elements are equal when their ids are, and a null element only equals
  // another null one.
  if (!element) return !std::exchange(null_, true);
  return ids_.insert(element.id()).second;
}

bool isKnownWindowElement(const std::map<std::string, platform::Element>& windows, const AXWindowCandidate& candidate) {
  return std::any_of(windows.begin(), windows.end(), [&](const auto& entry) { return entry.second == candidate.ref; });
}

}  // namespace deskpilot
