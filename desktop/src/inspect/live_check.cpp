#include "inspect/live_check.hpp"

#include <utility>

#include "actions/activation_vetting.hpp"
#include "actions/menu_policy.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "core/own_pid.hpp"
#include "inspect/background_pointer.hpp"
#include "inspect/point_hit_test.hpp"
#include "inspect/target_app_focus.hpp"
#include "observe/foreground_window.hpp"
#include "reading/clip.hpp"
#include "reading/element_description.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {

using platform::AXError;
using platform::CFValue;
using platform::Element;
using support::json::Object;
using support::json::Value;

namespace {

constexpr float kInspectTimeout = 1.0f;

Value identity(std::string_view answer) { return Object{{"identity", answer}}; }

// What inspect reports of the request's window.
struct TargetFacts {
  Value targetWindow;
  Value targetAppFocus;
  Value backgroundPointer;
};

class Inspection {
 public:
  Inspection(const Desk& desk, WindowPointerTransport& transport, const InspectRequest& request,
             std::uint64_t requestId, Observation observation)
      : desk_(desk),
        transport_(transport),
        request_(request),
        requestId_(requestId),
        observation_(std::move(observation)),
        reader_(desk.services.accessibility, desk.services.processInfo),
        systemWide_(desk.services.accessibility.createSystemWide()) {
    (void)desk.services.accessibility.setMessagingTimeout(systemWide_, kInspectTimeout);
  }

  Value run() {
    bool background = isBackgroundTarget();
    TargetFacts target;
    if (request_.windowId) target = targetWindow(*request_.windowId, background);
    if (desk_.registry.isCancelled(requestId_)) return cancelledResult();

    Value element = identity("unavailable");
    if (request_.elementIndex) {
      // From the observation as stored now: a release meanwhile takes it away.
      auto live = desk_.registry.element(request_.observationId, *request_.elementIndex);
      if (!live) return failed(kElementNotInObservation);
      element = liveElement(reader_, *live, request_.maxStringCodeUnits);
    }

    std::string_view focusAnswer = focus();
    PointHit point;
    if (request_.point && !background) {
      point = pointHitTest(desk_, reader_, observation_, systemWide_, {request_.point->x, request_.point->y},
                           request_.windowId);
    }
    auto foreground = foregroundWindowId();
    return Object{
        {"outcome", "ok"},
        {"targetWindow", std::move(target.targetWindow)},
        {"foregroundWindowId",
         foreground ? Value(desk_.registry.scopedWindowId(*foreground, request_.windowId)) : Value()},
        {"element", std::move(element)},
        {"focus", focusAnswer},
        {"hit", std::move(point.hit)},
        {"windowAtPoint", point.windowAtPoint ? Value(*point.windowAtPoint) : Value()},
        {"hitWindowId", point.hitWindowId ? Value(*point.hitWindowId) : Value()},
        {"targetAppFocus", std::move(target.targetAppFocus)},
        {"backgroundPointer", std::move(target.backgroundPointer)},
    };
  }

 private:
  std::optional<std::string> foregroundWindowId() {
    return foregroundWindow(desk_, reader_, onScreenWindows(desk_.services.windowServer, desk_.cursors), systemWide_,
                            std::nullopt)
        .first;
  }

  // Only a pointer assessment asks whether the target is in the background:
  // any window other than the foreground one is.
  bool isBackgroundTarget() {
    if (!request_.backgroundPointer.value_or(false)) return false;
    auto foreground = foregroundWindowId();
    if (!foreground) return request_.windowId.has_value();
    if (!request_.windowId) return true;
    return desk_.registry.scopedWindowId(*foreground, request_.windowId) != *request_.windowId;
  }

  // The observation's own key for the window: the first whose alias-resolved
  // id is the request's.
  std::string observationKey(const std::string& windowId) {
    std::string resolved = desk_.registry.publicWindowId(windowId);
    for (const auto& [key, pid] : observation_.pids) {
      if (desk_.registry.publicWindowId(key) == resolved) return key;
    }
    return windowId;
  }

  TargetFacts targetWindow(const std::string& windowId, bool background) {
    static const std::vector<std::string> kNames{"AXRole", "AXTitle", "AXPosition", "AXSize"};
    platform::Accessibility& ax = desk_.services.accessibility;
    std::string key = observationKey(windowId);
    std::optional<Element> window;
    if (auto it = observation_.windows.find(key); it != observation_.windows.end()) {
      window = it->second;
    } else if (auto owner = desk_.registry.windowOwner(windowId)) {
      window = desk_.registry.windowRef(windowId, *owner);
    }
    std::optional<std::vector<std::optional<CFValue>>> attributes;
    if (window) {
      (void)ax.setMessagingTimeout(*window, kInspectTimeout);
      attributes = reader_.readAttributes(*window, kNames, std::nullopt);
    }
    auto record = windowInfo(desk_, windowId, false);

    // A window the window server no longer lists still counts while its
    // element reads as a window the observation saw.
    std::optional<pid_t> pid;
    auto observedPid = observation_.pids.find(key);
    if (record) {
      pid = record->pid;
    } else if (attributes && (*attributes)[0] && (*attributes)[0]->isString() &&
               (*attributes)[0]->string() == "AXWindow" && observedPid != observation_.pids.end()) {
      pid = observedPid->second;
    }
    if (!pid) return {};

    auto application = desk_.services.workspace.runningApplication(*pid);
    std::optional<CFValue> title;
    if (attributes && (*attributes)[1]) {
      title = (*attributes)[1];
    } else if (record && record->title) {
      title = CFValue(*record->title);
    }
    std::optional<Rect> bounds;
    if (record) {
      bounds = record->bounds;
    } else if (attributes) {
      bounds = frame((*attributes)[2], (*attributes)[3]);
    }
    bool truncated = false;  // not reported
    const std::int64_t limit = request_.maxStringCodeUnits;
    Value appId = application && application->bundleIdentifier
                      ? clipText(*application->bundleIdentifier, limit, truncated)
                      : Value("pid:" + std::to_string(*pid));

    TargetFacts facts;
    facts.targetWindow = Object{{"windowId", windowId},
                                {"appId", std::move(appId)},
                                {"title", clip(title, limit, truncated)},
                                {"bounds", json(bounds)}};
    if (window) {
      std::optional<Element> observedFocus;
      if (auto it = observation_.appFocused.find(key); it != observation_.appFocused.end()) observedFocus = it->second;
      facts.targetAppFocus = targetAppFocus(reader_, desk_.services.workspace, *window, *pid, observedFocus);
    }
    if (background && *pid != ownPid() && request_.point && record) {
      facts.backgroundPointer =
          backgroundPointer(desk_, transport_, reader_, observation_, windowId, *pid,
                            {request_.point->x, request_.point->y}, request_.allowWindowOnly.value_or(false));
    }
    return facts;
  }

  // Whether the system-wide keyboard focus is still the observed one.
  std::string_view focus() {
    if (!observation_.focused) return "unavailable";
    auto now = desk_.services.accessibility.copyAttributeValue(systemWide_, "AXFocusedUIElement");
    if (!now) return now.error() == AXError::NoValue ? "changed" : "unavailable";
    return now->isElement() && now->element() == *observation_.focused ? "same" : "changed";
  }

  const Desk& desk_;
  WindowPointerTransport& transport_;
  const InspectRequest& request_;
  std::uint64_t requestId_;
  const Observation observation_;
  AXReader reader_;
  Element systemWide_;
};

}  // namespace

std::optional<InspectRequest::Point> InspectRequest::Point::fromJson(const Value& value) {
  Point p;
  decoding::Fields f(value);
  f.required("x", p.x);
  f.required("y", p.y);
  if (!f.ok()) return std::nullopt;
  return p;
}

std::optional<InspectRequest> InspectRequest::fromJson(const Value& value) {
  InspectRequest r;
  decoding::Fields f(value);
  f.optional("activation", r.activation);
  f.optional("reservedChords", r.reservedChords);
  f.required("observationId", r.observationId);
  f.optional("windowId", r.windowId);
  f.optional("elementIndex", r.elementIndex);
  f.optional("point", r.point);
  f.required("maxStringCodeUnits", r.maxStringCodeUnits);
  f.optional("backgroundPointer", r.backgroundPointer);
  f.optional("allowWindowOnly", r.allowWindowOnly);
  if (!f.ok() || r.maxStringCodeUnits < 1) return std::nullopt;
  return r;
}

Value liveElement(const AXReader& reader, const Element& element, std::int64_t limit) {
  platform::Accessibility& ax = reader.accessibility();
  (void)ax.setMessagingTimeout(element, kInspectTimeout);
  // The role read only probes whether the element still answers.
  auto role = ax.copyAttributeValue(element, "AXRole");
  if (!role) return identity(role.error() == AXError::InvalidUIElement ? "missing" : "unavailable");
  auto parent = ax.copyAttributeValue(element, "AXParent");
  if (!parent) {
    AXError e = parent.error();
    return identity(e == AXError::NoValue || e == AXError::InvalidUIElement ? "missing" : "unavailable");
  }
  if (!parent->isElement()) return identity("missing");
  auto parentRole = reader.readAttribute(parent->element(), "AXRole", std::nullopt);
  bool truncated = false;  // not reported
  auto description = describe(reader, element, parentRole && parentRole->isString() ? parentRole->string() : "", limit,
                              truncated, std::nullopt);
  if (!description) return identity("unavailable");
  return Object{{"identity", "same"}, {"current", record(*description)}};
}

Value inspect(const Desk& desk, WindowPointerTransport& transport, const InspectRequest& request,
              std::uint64_t requestId) {
  if (!desk.services.accessibility.isProcessTrusted()) return accessibilityMissing();
  if (desk.registry.isCancelled(requestId)) return cancelledResult();
  if (request.activation) {
    AXReader reader(desk.services.accessibility, desk.services.processInfo);
    MenuPolicy policy(reader, desk.registry, requestId, request.reservedChords, std::nullopt);
    return checkActivation(desk, policy, *request.activation);
  }
  // A copy: a release from now on does not take it away mid-way.
  auto observation = desk.registry.observation(request.observationId);
  if (!observation) return failed(kInspectedObservationReleased);
  return Inspection(desk, transport, request, requestId, std::move(*observation)).run();
}

}  // namespace deskpilot
