#include "input/input_routing.hpp"

#include "core/envelope.hpp"
#include "input/event_building.hpp"
#include "input/pointer_target.hpp"
#include "input/runs_chromium.hpp"

namespace deskpilot {

using support::json::Value;

namespace {

// Where the events of a record go.
struct Route {
  // Absent: the whole system (the HID event tap).
  std::optional<pid_t> pid;
  // Present: bound to this window of the process.
  std::optional<OnScreenWindow> window;
  // Posted through the run-time SLEventPostToPid instead of CGEventPostToPid.
  bool skyLight = false;
};

// The route of a record after the checks, or the failure that ends the call.
struct Routing {
  std::optional<Route> route;
  Value answer;
};

Routing failedRouting(std::string_view message) { return Routing{std::nullopt, failed(message)}; }

Routing routeOf(const InputDesk& desk, const InputEvent& record) {
  bool pointer = record.isPointer();
  bool known = pointer || record.type == "key" || record.type == "text";
  if (record.pid && !known) return failedRouting(kOnlyKnownEventsToAnApp);
  if (record.windowNumber && (!record.pid || !pointer)) return failedRouting(kOnlyPointerEventsNameAWindow);
  if (!record.pid) return Routing{Route{}, nullptr};
  if (!record.processStartedAt) return failedRouting(kMissingProcessIdentity);

  bool release = record.isRelease();
  auto application = keyboardDestination(desk.services.workspace, record);
  if (!application) {
    // A release for a process that is gone has nothing left to release.
    if (release) return Routing{std::nullopt, okResult()};
    return failedRouting(kInputProcessChanged);
  }
  Route route{record.pid, std::nullopt, false};
  if (!pointer) return Routing{route, nullptr};
  if (!record.windowNumber) return failedRouting(kMissingPointerWindow);

  auto window = pointerWindow(desk.services.windowServer, desk.cursors, *record.windowNumber, *record.pid);
  if (!window || application->hidden) {
    // A release still goes to the process, without the window.
    if (!release) return failedRouting(kPointerWindowChanged);
  } else if (!record.x || !record.y) {
    if (!release) return failedRouting(kMissingWindowCoordinates);
    route.window = window;
  } else {
    bool safe = release || (contains(window->bounds, *record.x, *record.y) &&
                            (!record.windowOnly.value_or(false) ||
                             clearPointerSurface(desk.services.windowServer, desk.services.events, desk.cursors,
                                                 *window, {*record.x, *record.y}, record.menuBarPlaceholder)));
    if (!safe) return failedRouting(kPointNoLongerSafe);
    route.window = window;
  }

  if (runsChromium(desk.services.fileManager, *application)) {
    if (!desk.transport.post() || !desk.transport.location()) return failedRouting(kTransportUnavailable);
    route.skyLight = true;
  }
  return Routing{route, nullptr};
}

void postToProcess(const InputDesk& desk, const Route& route, pid_t pid, const platform::Event& event) {
  if (route.skyLight) {
    desk.transport.post()(pid, event.ref());
  } else {
    desk.services.events.postToPid(pid, event);
  }
}

// Binds the event to the window: its number in the window fields, its owner
// as the target, and the location in window coordinates when that can be set.
void postToWindow(const InputDesk& desk, const Route& route, const InputEvent& record, const platform::Event& event) {
  const OnScreenWindow& window = *route.window;
  Rect bounds = standardized(window.bounds);
  if (!record.x || !record.y) event.setLocation({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2});
  for (platform::CGEventField field :
       {platform::kCGMouseEventWindowUnderMousePointer,
        platform::kCGMouseEventWindowUnderMousePointerThatCanHandleThisEvent, platform::kCGEventWindowNumberField}) {
    event.setIntegerValueField(field, window.id);
  }
  event.setIntegerValueField(platform::kCGEventTargetUnixProcessID, window.pid);
  if (auto locate = desk.transport.location()) {
    platform::Point at = event.getLocation();
    locate(event.ref(), {at.x - bounds.x, at.y - bounds.y});
  }
  postToProcess(desk, route, window.pid, event);
}

}  // namespace

std::optional<platform::RunningApplication> keyboardDestination(platform::Workspace& workspace,
                                                                const InputEvent& record) {
  if (!record.pid || !record.processStartedAt) return std::nullopt;
  auto application = workspace.runningApplication(*record.pid);
  if (!application || application->terminated || !application->launchDate) return std::nullopt;
  if (*application->launchDate != *record.processStartedAt) return std::nullopt;
  return application;
}

Value post(const InputDesk& desk, const InputEvent& record) {
  if (!desk.services.accessibility.isProcessTrusted()) return accessibilityMissing();
  Routing routing = routeOf(desk, record);
  if (!routing.route) return routing.answer;
  const Route& route = *routing.route;

  auto built = events(desk.services.events, desk.agents, record);
  if (!built) return failed(kMalformedInputEvent);
  for (const auto& event : *built) {
    if (!route.pid) {
      desk.services.events.post(platform::kCGHIDEventTap, event);
    } else if (route.window) {
      postToWindow(desk, route, record, event);
    } else {
      postToProcess(desk, route, *route.pid, event);
    }
  }
  return okResult();
}

}  // namespace deskpilot
