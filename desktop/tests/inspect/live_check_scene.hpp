#pragma once

// A desktop for inspection tests, trusted and on a virtual clock, with its
// own registry, cursor set and run-time transport:
//   501 Notes  "com.example.notes", not built on Chromium; window 11 "Draft"
//              at (100, 100, 400 x 300) with a text field (120, 150, 200 x 24)
//              and a button (120, 200, 80 x 24), the field focused in the
//              application
//   502 Front  the active application; window 21 "Front" at (600, 0, 300 x
//              300), its focused window, with a button (620, 50, 80 x 24)
// The window list runs 21, 11 front to back; the accessibility hit test
// finds each control and window where it lies. Observation "o" records the
// windows as "w11" and "w21" and the elements draft, field, button, front,
// frontButton at indexes 0 to 4, the field as the system-wide focus and as
// Notes' focus in "w11".

#include <memory>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "core/observation.hpp"
#include "inspect/live_check.hpp"
#include "scripted_desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot::testing {

inline constexpr double kNotesLaunch = 1700000000.123456789;

struct InspectScene : ScriptedDesktop {
  WindowPointerTransport transport{sim.services().dynamicLoader};
  ElementId notes = 0;
  ElementId draft = 0;
  ElementId field = 0;
  ElementId button = 0;
  ElementId frontApp = 0;
  ElementId front = 0;
  ElementId frontButton = 0;
  Observation observation;

  InspectScene() {
    sim.addApplication({.pid = 501,
                        .bundleIdentifier = "com.example.notes",
                        .localizedName = "Notes",
                        .launchDate = kNotesLaunch,
                        .bundlePath = "/Applications/Notes.app"});
    sim.addApplication({.pid = 502,
                        .bundleIdentifier = "com.example.front",
                        .localizedName = "Front",
                        .launchDate = 1700000500,
                        .active = true,
                        .bundlePath = "/Applications/Front.app"});
    sim.fileManager().setDirectory("/Applications/Notes.app/Contents/Frameworks", {});
    sim.fileManager().setDirectory("/Applications/Front.app/Contents/Frameworks", {});
    sim.addWindow({.number = 21, .pid = 502, .bounds = rect(600, 0, 300, 300), .title = "Front"});
    sim.addWindow({.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft"});

    notes = sim.applicationElement(501);
    sim.setAttribute(notes, "AXRole", "AXApplication");
    draft = window(501, rect(100, 100, 400, 300), "Draft");
    sim.setAttribute(draft, "AXMain", true);
    field = control(501, draft, "AXTextField", rect(120, 150, 200, 24));
    button = control(501, draft, "AXButton", rect(120, 200, 80, 24));
    children(draft, {field, button});
    sim.setAttribute(draft, "AXParent", sim.value(notes));
    axWindows(501, {draft});
    sim.setAttribute(notes, "AXFocusedUIElement", sim.value(field));

    frontApp = sim.applicationElement(502);
    sim.setAttribute(frontApp, "AXRole", "AXApplication");
    front = window(502, rect(600, 0, 300, 300), "Front");
    sim.setAttribute(front, "AXMain", true);
    frontButton = control(502, front, "AXButton", rect(620, 50, 80, 24));
    children(front, {frontButton});
    sim.setAttribute(front, "AXParent", sim.value(frontApp));
    axWindows(502, {front});
    sim.setAttribute(frontApp, "AXFocusedWindow", sim.value(front));
    sim.setAttribute(frontApp, "AXFocusedUIElement", sim.value(frontButton));
    ElementId system = sim.systemWideElement();
    sim.setAttribute(system, "AXFocusedApplication", sim.value(frontApp));
    sim.setAttribute(system, "AXFocusedUIElement", sim.value(field));

    // Front to back, as the windows lie.
    sim.addElementAt(rect(620, 50, 80, 24), frontButton);
    sim.addElementAt(rect(600, 0, 300, 300), front);
    sim.addElementAt(rect(120, 150, 200, 24), field);
    sim.addElementAt(rect(120, 200, 80, 24), button);
    sim.addElementAt(rect(100, 100, 400, 300), draft);

    observation.refs = {sim.reference(draft), sim.reference(field), sim.reference(button), sim.reference(front),
                        sim.reference(frontButton)};
    observation.windows = {{"w11", sim.reference(draft)}, {"w21", sim.reference(front)}};
    observation.pids = {{"w11", 501}, {"w21", 502}};
    observation.focused = sim.reference(field);
    observation.appFocused = {{"w11", sim.reference(field)}};
    keep();
  }

  // A control of a window, its "AXWindow" that window.
  ElementId control(pid_t pid, ElementId window, const std::string& role, platform::Rect frame) {
    return element(
        pid, role,
        {{"AXPosition", frame.origin}, {"AXSize", frame.size}, {"AXWindow", sim.value(window)}, {"AXEnabled", true}});
  }

  // Stores the observation as "o" (again, after a test changed it).
  void keep() { registry->keep("o", observation); }

  support::json::Value inspectValue(const std::string& request, std::uint64_t id = 1) {
    auto record = decode<InspectRequest>(request);
    EXPECT_TRUE(record) << request;
    if (!record) return nullptr;
    return inspect(desk(), transport, *record, id);
  }

  std::string run(const std::string& request, std::uint64_t id = 1) { return encodeText(inspectValue(request, id)); }
};

// A request of observation "o" with "maxStringCodeUnits" 80 and these other
// members (JSON text without the braces).
inline std::string inspectRequest(const std::string& members = "") {
  std::string out = R"({"observationId":"o","maxStringCodeUnits":80)";
  if (!members.empty()) out += "," + members;
  return out + "}";
}

// A member of a JSON object, as compact text.
inline std::string member(const support::json::Value& object, std::string_view key) {
  const support::json::Value* v = object.find(key);
  if (!v) return "<absent>";
  auto text = support::json::write(*v);
  return text ? *text : "<unwritable>";
}

}  // namespace deskpilot::testing
