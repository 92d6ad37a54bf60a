#include "inspect/subtree.hpp"

#include <cstddef>
#include <vector>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "inspect/observation_lookup.hpp"
#include "observe/walk_rules.hpp"
#include "reading/ax_reader.hpp"
#include "reading/element_description.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;
using support::json::Array;
using support::json::Object;
using support::json::Value;

namespace {

constexpr float kRootTimeout = 1.0f;

// One element waiting in the walk.
struct Queued {
  Element element;
  std::int64_t depth = 0;
  std::string parentRole;
};

}  // namespace

std::optional<SubtreeRequest> SubtreeRequest::fromJson(const Value& value) {
  SubtreeRequest r;
  decoding::Fields f(value);
  f.required("observationId", r.observationId);
  f.required("index", r.index);
  f.required("maxElements", r.maxElements);
  f.required("maxDepth", r.maxDepth);
  f.required("maxStringCodeUnits", r.maxStringCodeUnits);
  if (!f.ok() || r.maxElements < 1 || r.maxDepth < 1 || r.maxStringCodeUnits < 1) return std::nullopt;
  return r;
}

Value subtree(const Desk& desk, const SubtreeRequest& request, std::uint64_t requestId) {
  platform::Accessibility& ax = desk.services.accessibility;
  if (!ax.isProcessTrusted()) return accessibilityMissing();
  if (desk.registry.isCancelled(requestId)) return cancelledResult();
  auto observation = desk.registry.observation(request.observationId);
  if (!observation || request.index < 0 || static_cast<std::uint64_t>(request.index) >= observation->refs.size()) {
    return failed(kSubtreeRootNotObserved);
  }
  const std::vector<Element>& refs = observation->refs;
  const Element root = refs[static_cast<std::size_t>(request.index)];

  AXReader reader(ax, desk.services.processInfo);
  (void)ax.setMessagingTimeout(root, kRootTimeout);
  static const std::vector<std::string> kRootNames{"AXRole", "AXPosition", "AXSize"};
  std::vector<std::optional<CFValue>> r(kRootNames.size());
  if (auto values = reader.readAttributes(root, kRootNames, std::nullopt)) r = std::move(*values);
  if (!r[0] || !r[0]->isString()) return Object{{"outcome", "ok"}, {"present", false}};

  Array elements;
  bool limited = false;
  std::vector<Queued> queue{{root, 0, ""}};
  // A tree can lead back to an element met before (an element among its own
  // children); each is walked once, so the walk ends with the elements that
  // exist whatever the limits allow.
  VisitedElements visited;
  // The queue grows at its end while it is walked.
  for (std::size_t next = 0; next < queue.size(); ++next) {
    if (desk.registry.isCancelled(requestId)) return cancelledResult();
    const Element element = queue[next].element;
    if (!visited.insert(element)) continue;
    const std::int64_t depth = queue[next].depth;
    std::string role;
    if (depth == 0) {
      role = r[0]->string();
    } else {
      bool truncated = false;  // not reported
      auto description =
          describe(reader, element, queue[next].parentRole, request.maxStringCodeUnits, truncated, std::nullopt);
      if (!description) {
        limited = true;
        continue;
      }
      auto index = observedIndex(refs, element);
      Object element = record(*description);
      element.insert_or_assign("observed", index ? Value(static_cast<std::uint64_t>(*index)) : Value());
      elements.push_back(std::move(element));
      role = std::move(description->role);
    }
    // Children still queued count against the limit, so the described
    // elements never exceed it and reads grow with the limit, not the tree.
    auto waiting = static_cast<std::int64_t>(queue.size() - next - 1);
    std::int64_t remaining = request.maxElements - static_cast<std::int64_t>(elements.size()) - waiting;
    long childLimit = depth < request.maxDepth && remaining >= 0 ? static_cast<long>(remaining) : 0;
    ElementList children = reader.elements(element, "AXChildren", childLimit, std::nullopt);
    if (children.unread || static_cast<long>(children.items.size()) < children.total) limited = true;
    for (auto& child : children.items) queue.push_back(Queued{std::move(child), depth + 1, role});
  }
  return Object{{"outcome", "ok"},
                {"present", true},
                {"bounds", json(frame(r[1], r[2]))},
                {"elements", std::move(elements)},
                {"limited", limited}};
}

}  // namespace deskpilot
