#include "platform/sim/desktop.hpp"
#include "sim_desktop_parts.hpp"

// The simulated desktop's accessibility hit test
// (AXUIElementCopyElementAtPosition) over scripted areas.
namespace platform::sim {

namespace {

// CGRectContainsPoint: the minimum edges belong to the area, the maximum ones
// do not.
bool holds(const Rect& area, double x, double y) {
  double minX = area.size.width < 0 ? area.origin.x + area.size.width : area.origin.x;
  double minY = area.size.height < 0 ? area.origin.y + area.size.height : area.origin.y;
  double width = area.size.width < 0 ? -area.size.width : area.size.width;
  double height = area.size.height < 0 ? -area.size.height : area.size.height;
  return x >= minX && x < minX + width && y >= minY && y < minY + height;
}

}  // namespace

void Desktop::addElementAt(Rect area, ElementId element) {
  std::scoped_lock lock(mutex_);
  elementAreas_.emplace_back(area, element);
}

AXResult<std::optional<Element>> Desktop::copyElementAtPosition(const Element& element, float x, float y) {
  Admission a = admit(element, "AXUIElementCopyElementAtPosition", std::to_string(x) + "," + std::to_string(y), 0);
  if (auto r = finishCall(a); !r) return support::Unexpected<AXError>(r.error());
  std::scoped_lock lock(mutex_);
  bool systemWide = element.id() == kSystemWideElement;
  auto app = appElements_.find(element.pid());
  if (!systemWide && (app == appElements_.end() || app->second != element.id())) {
    return support::Unexpected<AXError>(AXError::IllegalArgument);
  }
  for (const auto& [area, id] : elementAreas_) {
    if (!holds(area, x, y)) continue;
    if (id == 0) {
      if (systemWide) return std::optional<Element>();
      continue;
    }
    Node* n = nodeLocked(id);
    if (!n || !n->alive || (!systemWide && n->pid != element.pid())) continue;
    return std::optional<Element>(Element::make(id, n->pid));
  }
  return support::Unexpected<AXError>(AXError::NoValue);
}

}  // namespace platform::sim
