#pragma once

// A scripted desktop for input tests, trusted and on a virtual clock, with
// its own cursor set, agent sources and run-time transport:
//   501 Notes    bundle without the Chromium framework; window 11 "Draft" at
//                (100, 100, 400 x 300) behind its palette 13 at (150, 150,
//                100 x 100) and an invisible window 14 at (300, 300, 50 x 50)
//   502 Browser  bundle with "Browser Framework.framework"; window 31 at
//                (0, 500, 300 x 200)
//   503 Tool     no bundle; window 41 at (600, 0, 200 x 200)
//   601 Other    window 21 at (350, 150, 100 x 100), over window 11
// The window list runs 13, 14, 21, 11, 31, 41 front to back.

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/agent_input.hpp"
#include "input/input_desk.hpp"
#include "platform/sim/desktop.hpp"

namespace deskpilot::testing {

using platform::sim::PostedEvent;

inline constexpr const char* kNotesStart = "1700000000.25";
inline constexpr const char* kBrowserStart = "1700000100.5";
inline constexpr const char* kToolStart = "1700000200";

struct InputScene {
  platform::sim::Desktop sim;
  CursorWindows cursors;
  std::shared_ptr<AgentInput> agents = AgentInput::create(sim.services());
  // Made on first use, so that a test can take run-time symbols away first.
  std::unique_ptr<WindowPointerTransport> transport;

  InputScene() {
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000);
    sim.addApplication(
        {.pid = 501, .localizedName = "Notes", .launchDate = 1700000000.25, .bundlePath = "/Applications/Notes.app"});
    sim.addApplication({.pid = 502,
                        .localizedName = "Browser",
                        .launchDate = 1700000100.5,
                        .bundlePath = "/Applications/Browser.app/"});
    sim.addApplication({.pid = 503, .localizedName = "Tool", .launchDate = 1700000200});
    sim.addApplication({.pid = 601, .localizedName = "Other", .launchDate = 1});
    sim.fileManager().setDirectory("/Applications/Notes.app/Contents/Frameworks", {"Sparkle.framework"});
    sim.fileManager().setDirectory("/Applications/Browser.app/Contents/Frameworks",
                                   {"libffmpeg.dylib", "Browser Framework.framework"});
    sim.addWindow({.number = 13, .pid = 501, .bounds = {{150, 150}, {100, 100}}, .title = "Palette"});
    window(14, 501, {{300, 300}, {50, 50}}, 0.0);
    sim.addWindow({.number = 21, .pid = 601, .bounds = {{350, 150}, {100, 100}}});
    sim.addWindow({.number = 11, .pid = 501, .bounds = {{100, 100}, {400, 300}}, .title = "Draft"});
    sim.addWindow({.number = 31, .pid = 502, .bounds = {{0, 500}, {300, 200}}});
    sim.addWindow({.number = 41, .pid = 503, .bounds = {{600, 0}, {200, 200}}});
  }

  // A window-list entry written out, for alpha values and names addWindow
  // does not give.
  void window(std::uint32_t number, pid_t pid, platform::Rect bounds, double alpha, bool onScreen = true,
              const char* name = nullptr) {
    platform::CFValue::Dictionary b{
        {"X", bounds.origin.x}, {"Y", bounds.origin.y}, {"Width", bounds.size.width}, {"Height", bounds.size.height}};
    platform::CFValue::Dictionary entry{{"kCGWindowNumber", static_cast<long long>(number)},
                                        {"kCGWindowOwnerPID", static_cast<long long>(pid)},
                                        {"kCGWindowLayer", 0},
                                        {"kCGWindowBounds", platform::CFValue(std::move(b))},
                                        {"kCGWindowAlpha", alpha},
                                        {"kCGWindowIsOnscreen", onScreen}};
    if (name) entry.emplace_back("kCGWindowName", name);
    sim.addWindowEntry(std::move(entry));
  }

  InputDesk desk() {
    if (!transport) transport = std::make_unique<WindowPointerTransport>(sim.services().dynamicLoader);
    return InputDesk{sim.services(), cursors, *agents, *transport};
  }

  std::vector<PostedEvent> posted() { return sim.events().posted(); }
};

// One posted event in a line: route, type, location, window binding and
// window-relative location, e.g. "pid 501 type 1 at 120,300 window 11/11/11
// target 501 local 20,200".
inline std::string describe(const PostedEvent& p) {
  std::ostringstream out;
  switch (p.route) {
    case platform::sim::PostRoute::Tap:
      out << "tap " << p.tap;
      break;
    case platform::sim::PostRoute::Pid:
      out << "pid " << p.pid;
      break;
    case platform::sim::PostRoute::SkyLightPid:
      out << "sky " << p.pid;
      break;
  }
  const auto& e = p.event;
  out << " type " << static_cast<int>(e.type) << " at " << e.location.x << "," << e.location.y;
  if (e.fields.contains(platform::kCGMouseEventWindowUnderMousePointer)) {
    out << " window " << e.field(platform::kCGMouseEventWindowUnderMousePointer) << "/"
        << e.field(platform::kCGMouseEventWindowUnderMousePointerThatCanHandleThisEvent) << "/"
        << e.field(platform::kCGEventWindowNumberField) << " target " << e.field(platform::kCGEventTargetUnixProcessID);
  }
  if (e.windowLocation) out << " local " << e.windowLocation->x << "," << e.windowLocation->y;
  return out.str();
}

}  // namespace deskpilot::testing
