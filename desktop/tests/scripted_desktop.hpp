#pragma once

// Small helpers to script accessibility trees on a simulated desktop.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/desk.hpp"
#include "core/registry.hpp"
#include "platform/sim/desktop.hpp"

namespace deskpilot::testing {

using platform::CFValue;
using platform::sim::ElementId;

// A simulated desktop with trust, a virtual clock, its own registry and its
// own cursor-window set.
struct ScriptedDesktop {
  platform::sim::Desktop sim;
  std::shared_ptr<Registry> registry;
  CursorWindows cursors;

  ScriptedDesktop() {
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    registry = Registry::create(sim, sim);
  }

  Desk desk() { return Desk{sim.services(), *registry, cursors}; }

  ElementId element(pid_t pid, const std::string& role,
                    std::initializer_list<std::pair<std::string, CFValue>> attributes = {}) {
    ElementId id = sim.addElement(pid);
    sim.setAttribute(id, "AXRole", role);
    for (const auto& [name, value] : attributes) sim.setAttribute(id, name, value);
    return id;
  }

  void children(ElementId parent, const std::vector<ElementId>& kids) {
    sim.setAttribute(parent, "AXChildren", sim.values(kids));
    for (ElementId kid : kids) sim.setAttribute(kid, "AXParent", sim.value(parent));
  }

  // An accessibility window with a frame and a title.
  ElementId window(pid_t pid, platform::Rect frame, const std::string& title, bool minimized = false) {
    return element(
        pid, "AXWindow",
        {{"AXPosition", frame.origin}, {"AXSize", frame.size}, {"AXTitle", title}, {"AXMinimized", minimized}});
  }

  // The window list anew, front to back.
  void windowList(const std::vector<platform::sim::ScriptedWindow>& windows) {
    sim.clearWindows();
    for (const auto& w : windows) sim.addWindow(w);
  }

  void axWindows(pid_t pid, const std::vector<ElementId>& windows) {
    sim.setAttribute(sim.applicationElement(pid), "AXWindows", sim.values(windows));
  }
};

inline platform::Rect rect(double x, double y, double w, double h) { return platform::Rect{{x, y}, {w, h}}; }

}  // namespace deskpilot::testing
