#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_desktop.hpp"

namespace deskpilot::testing {
namespace {

const std::string kNotLive =
    R"({"outcome":"failed","code":"internal","message":"The window is not in a live observation"})";

TEST(WindowEntryPoints, RequestsThatDoNotDecode) {
  WindowDesktop desktop;
  const std::string malformedAction = R"({"outcome":"failed","code":"internal","message":"Malformed window action"})";
  for (const char* request : {
           "",
           "not json",
           R"({"observationId":"o","windowId":"w11"})",
           R"({"observationId":"o","windowId":"w11","action":"move_window","x":"1","y":2})",
           R"({"observationId":"o","windowId":"w11","action":"tile_window","layout":5})",
           R"({"observationId":"o","windowId":null,"action":"move_window"})",
           R"(["o","w11","move_window"])",
       }) {
    EXPECT_EQ(take(dp_window_action(request, 3)), malformedAction) << request;
  }
  EXPECT_EQ(take(dp_window_action(nullptr, 3)), malformedAction);

  const std::string malformedActivate =
      R"({"outcome":"failed","code":"internal","message":"Malformed activate request"})";
  for (const char* request : {
           "{}",
           R"({"observationId":"o"})",
           R"({"observationId":"o","windowId":null})",
           R"({"observationId":"o","windowId":11})",
       }) {
    EXPECT_EQ(take(dp_activate(request, 3)), malformedActivate) << request;
  }
  EXPECT_EQ(take(dp_activate(nullptr, 3)), malformedActivate);

  // Numbers may be integers; keys not listed are ignored.
  EXPECT_EQ(take(dp_window_action(
                R"({"observationId":"x","windowId":"w11","action":"move_window","x":1,"y":2,"extra":[]})", 3)),
            kNotLive);
}

// The request id is finished whatever the answer, so a cancellation made
// for it does not outlive the request.
TEST(WindowEntryPoints, FinishTheRequestIdEvenWhenTheRequestDoesNotDecode) {
  WindowDesktop desktop;
  const char* unknownWindow = R"({"observationId":"o","windowId":"w99","action":"move_window","x":1,"y":2})";
  dp_cancel(5);
  EXPECT_EQ(take(dp_window_action("junk", 5)),
            R"({"outcome":"failed","code":"internal","message":"Malformed window action"})");
  EXPECT_EQ(take(dp_window_action(unknownWindow, 5)), kNotLive);
  dp_cancel(5);
  EXPECT_EQ(take(dp_window_action(unknownWindow, 5)), R"({"outcome":"cancelled"})");
  EXPECT_EQ(take(dp_window_action(unknownWindow, 5)), kNotLive);

  const char* unknownActivation = R"({"observationId":"o","windowId":"w99"})";
  dp_cancel(6);
  EXPECT_EQ(take(dp_activate("junk", 6)),
            R"({"outcome":"failed","code":"internal","message":"Malformed activate request"})");
  EXPECT_EQ(take(dp_activate(unknownActivation, 6)), kNotLive);
  dp_cancel(6);
  EXPECT_EQ(take(dp_activate(unknownActivation, 6)), R"({"outcome":"cancelled"})");
  EXPECT_EQ(take(dp_activate(unknownActivation, 6)), kNotLive);
}

// Started on the main thread itself, tiling looks up the display there at
// once instead of waiting for the main queue it occupies.
TEST(WindowEntryPoints, TilingStartedOnTheMainThreadDoesNotWaitForItself) {
  WindowDesktop desktop;
  EXPECT_EQ(
      take(dp_window_action(R"({"observationId":"o","windowId":"w11","action":"tile_window","layout":"right"})", 7)),
      R"({"outcome":"ok","bounds":{"x":720,"y":25,"width":720,"height":875}})");
  EXPECT_EQ(desktop.sim.pendingMainTasks(), 0u);
  EXPECT_EQ(take(dp_activate(R"({"observationId":"o","windowId":"w11"})", 8)), R"({"outcome":"ok"})");
  EXPECT_EQ(desktop.sim.windowOrder().front(), 11u);
}

// The bounds the app reports count once the window server shows them. A
// window that the server showed and that leaves the screen before that
// (closed, minimized, moved to another Space) was never seen at its new
// bounds, so the outcome is unknown; a window the server never showed on
// screen has nothing to compare and is not waited for.
TEST(WindowEntryPoints, AWindowThatLeavesTheScreenBeforeItsBoundsAreConfirmed) {
  const std::string leftTheScreen =
      R"({"outcome":"failed","code":"action_result_unknown","message":"The window left the screen before its new )"
      R"(bounds could be confirmed"})";
  const std::string moved = R"({"outcome":"ok","bounds":{"x":300,"y":200,"width":400,"height":300}})";
  struct Case {
    const char* what;
    // Looks at the window list after the writes before the window leaves;
    // below 0, it is off screen from the start.
    int looksBefore;
    bool closed;  // gone from the list; otherwise listed off screen
    const std::string& answer;
  };
  const Case cases[] = {
      {"closed as its bounds are written", 0, true, leftTheScreen},
      {"closed while the server still shows the old bounds", 3, true, leftTheScreen},
      {"minimized while the server still shows the old bounds", 3, false, leftTheScreen},
      {"never on screen", -1, false, moved},
  };
  for (const auto& c : cases) {
    WindowDesktop desktop;
    platform::sim::Desktop& sim = desktop.sim;
    auto leave = [&] {
      sim.removeWindow(11);
      if (!c.closed) sim.addWindow({.number = 11, .pid = 10, .bounds = {{100, 100}, {400, 300}}, .onScreen = false});
    };
    if (c.looksBefore < 0) leave();
    bool written = false;
    int looks = 0;
    sim.setCallHook([&](const platform::sim::CallRecord& call) {
      if (call.function == "AXUIElementSetAttributeValue") {
        written = true;
      } else if (written && call.function == "CGWindowListCopyWindowInfo" && looks++ == c.looksBefore) {
        leave();
      }
    });
    EXPECT_EQ(
        take(dp_window_action(R"({"observationId":"o","windowId":"w11","action":"move_window","x":300,"y":200})", 11)),
        c.answer)
        << c.what;
    sim.setCallHook(nullptr);
  }
}

// The application quit and another program took over its pid: that process
// started at another time than the one observed, so activation treats the
// window's application as ended and does nothing to the newcomer. This
// holds also for a window observed only through the window server.
TEST(WindowEntryPoints, ActivationLeavesAProgramThatTookOverThePidAlone) {
  for (bool readThroughAccessibility : {true, false}) {
    SCOPED_TRACE(readThroughAccessibility ? "read through accessibility" : "listed by the window server alone");
    WindowDesktop desktop;
    platform::sim::Desktop& sim = desktop.sim;
    if (!readThroughAccessibility) {
      sim.removeAttribute(sim.applicationElement(10), "AXWindows");
      take(dp_observe(R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":1,"maxElements":10,)"
                      R"("maxStringCodeUnits":80,"treeBytes":20000})",
                      1));
    }
    sim.terminateApplication(10);
    sim.addApplication({.pid = 10, .localizedName = "Newcomer", .hidden = true, .startTime = {{1700000500, 0}}});
    sim.addWindow({.number = 12, .pid = 10, .bounds = {{100, 100}, {400, 300}}, .title = "Doc"});
    desktop.window(10, 12, {{100, 100}, {400, 300}}, "Doc");
    sim.setAttribute(sim.applicationElement(10), "AXFrontmost", false, true);
    sim.clearCalls();
    sim.clearWrites();
    EXPECT_EQ(take(dp_activate(R"({"observationId":"o","windowId":"w11"})", 12)),
              R"({"outcome":"failed","code":"activation_failed",)"
              R"("message":"The window is not in front after activation"})");
    std::vector<std::string> asked;
    for (const auto& call : sim.calls()) {
      if (call.function == "NSRunningApplication.unhide" ||
          call.function == "NSRunningApplication.activateWithOptions:") {
        asked.push_back(call.function);
      }
    }
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_TRUE(sim.writes().empty());
    EXPECT_TRUE(sim.performedActions().empty());
    EXPECT_EQ(sim.windowOrder().front(), 21u);
    auto newcomer = sim.runningApplication(10);
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(newcomer->hidden);
  }
}

}  // namespace
}  // namespace deskpilot::testing
