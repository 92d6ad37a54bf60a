#include "windows/window_action.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "scripted_desktop.hpp"
#include "windows/observed_window.hpp"

namespace deskpilot::testing {
namespace {

using platform::AXError;
using platform::Screen;

constexpr std::uint64_t kRequest = 7;
// A screen of 1440 x 900 with a menu bar of 25 points: in desktop points its
// work area is (0, 25, 1440, 875).
const Screen kPrimary{rect(0, 0, 1440, 900), rect(0, 0, 1440, 875)};
const std::string kWindowNotInObservationText(kWindowNotInObservation);

// Application 10 with one window: "w11" on the window server, an
// accessibility window whose position and size can be set and which the
// window server follows after `lag` seconds, stored in observation "o".
class WindowActionTest : public ::testing::Test, public ScriptedDesktop {
 protected:
  void SetUp() override { script(); }

  void script() {
    sim.addApplication({.pid = 10});
    sim.addWindow({.number = 11, .pid = 10, .bounds = rect(100, 100, 400, 300), .title = "Doc"});
    doc = element(10, "AXWindow", {{"AXTitle", "Doc"}});
    sim.setAttribute(doc, "AXPosition", platform::Point{100, 100}, true);
    sim.setAttribute(doc, "AXSize", platform::Size{400, 300}, true);
    sim.linkWindow(doc, 11, 0.2);
    store(doc, "w11", "w11");
  }

  // Adds the window to observation "o" under the id that the registry gives
  // it (`serverId` is its window-server id, if it has one).
  void store(ElementId window, const std::string& expected, std::optional<std::string> serverId) {
    std::string id = registry->windowId(sim.reference(window), 10, serverId, 1);
    EXPECT_EQ(id, expected);
    registry->finish(1);
    Observation o = registry->observation("o").value_or(Observation{});
    o.windows[id] = sim.reference(window);
    o.pids[id] = 10;
    registry->keep("o", o);
  }

  support::json::Value act(const std::string& fields) {
    auto request = decode<WindowActionRequest>(R"({"observationId":"o",)" + fields + "}");
    EXPECT_TRUE(request) << fields;
    if (!request) return nullptr;
    return windowAction(desk(), *request, kRequest);
  }

  std::string text(const std::string& fields) { return encodeText(act(fields)); }

  // The attributes written, in order.
  std::vector<std::string> written() {
    std::vector<std::string> out;
    for (const auto& w : sim.writes()) out.push_back(w.attribute);
    return out;
  }

  static std::string ok(const std::string& bounds) { return R"({"outcome":"ok","bounds":)" + bounds + "}"; }

  ElementId doc = 0;
};

struct Move {
  const char* fields;
  const char* bounds;
  std::vector<std::string> writes;
};

TEST_F(WindowActionTest, MovesResizesAndTilesWritingTheSizeFirst) {
  using V = std::vector<std::string>;
  const Move cases[] = {
      {R"("windowId":"w11","action":"move_window","x":200,"y":150.5)",
       R"({"x":200,"y":150.5,"width":400,"height":300})", V{"AXPosition"}},
      {R"("windowId":"w11","action":"resize_window","width":500,"height":350)",
       R"({"x":100,"y":100,"width":500,"height":350})", V{"AXSize"}},
      {R"("windowId":"w11","action":"tile_window","layout":"left")", R"({"x":0,"y":25,"width":720,"height":875})",
       V{"AXSize", "AXPosition"}},
      {R"("windowId":"w11","action":"tile_window","layout":"right")", R"({"x":720,"y":25,"width":720,"height":875})",
       V{"AXSize", "AXPosition"}},
      {R"("windowId":"w11","action":"tile_window","layout":"top")", R"({"x":0,"y":25,"width":1440,"height":437.5})",
       V{"AXSize", "AXPosition"}},
      {R"("windowId":"w11","action":"tile_window","layout":"bottom")",
       R"({"x":0,"y":462.5,"width":1440,"height":437.5})", V{"AXSize", "AXPosition"}},
      {R"("windowId":"w11","action":"tile_window","layout":"fill")", R"({"x":0,"y":25,"width":1440,"height":875})",
       V{"AXSize", "AXPosition"}},
      {R"("windowId":"w11","action":"tile_window","layout":"center")",
       R"({"x":520,"y":312.5,"width":400,"height":300})", V{"AXPosition"}},
      // "center" keeps the size of any action: a resize then writes nothing.
      {R"("windowId":"w11","action":"resize_window","width":10,"height":10,"layout":"center")",
       R"({"x":100,"y":100,"width":400,"height":300})", V{}},
  };
  sim.addScreen(kPrimary);
  for (const auto& c : cases) {
    sim.setAttribute(doc, "AXPosition", platform::Point{100, 100}, true);
    sim.setAttribute(doc, "AXSize", platform::Size{400, 300}, true);
    sim.removeWindow(11);
    sim.addWindow({.number = 11, .pid = 10, .bounds = rect(100, 100, 400, 300), .title = "Doc"});
    sim.clearWrites();
    double start = sim.systemUptime();
    EXPECT_EQ(text(c.fields), ok(c.bounds)) << c.fields;
    EXPECT_EQ(written(), c.writes) << c.fields;
    // Confirmed once the window server followed, 0.2 s after the writes.
    EXPECT_LT(sim.systemUptime() - start, c.writes.empty() ? 0.001 : 0.25) << c.fields;
  }
  for (const auto& w : sim.writes()) EXPECT_EQ(w.timeout, 1.0);
}

TEST_F(WindowActionTest, WaitsUpToASecondForTheWindowServer) {
  const char* move = R"("windowId":"w11","action":"move_window","x":300,"y":200)";
  sim.linkWindow(doc, 11, 0.95);
  double start = sim.systemUptime();
  EXPECT_EQ(text(move), ok(R"({"x":300,"y":200,"width":400,"height":300})"));
  EXPECT_GE(sim.systemUptime() - start, 0.95);

  sim.linkWindow(doc, 11, 1.2);
  start = sim.systemUptime();
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":10,"y":20)"),
            R"({"outcome":"failed","code":"action_result_unknown","message":"The app accepted the new window bounds )"
            R"(but the window server still shows the old ones"})");
  double waited = sim.systemUptime() - start;
  EXPECT_GE(waited, 1.0);
  EXPECT_LT(waited, 1.05);
  std::size_t looks = 0;
  for (const auto& call : sim.calls()) looks += call.function == "CGWindowListCopyWindowInfo";
  EXPECT_GT(looks, 90u);  // about every 10 ms
}

TEST_F(WindowActionTest, ReportsTheBoundsTheApplicationTook) {
  sim.addScreen(kPrimary);
  sim.setWriteAdjustment(doc, "AXSize", [](const CFValue& v) {
    return CFValue(platform::Size{std::min(v.size().width, 1000.0), v.size().height});
  });
  EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window","layout":"fill")"),
            ok(R"({"x":0,"y":25,"width":1000,"height":875})"));
}

TEST_F(WindowActionTest, AWindowTheServerDoesNotShowIsNotWaitedFor) {
  sim.linkWindow(doc, 11, std::numeric_limits<double>::infinity());
  sim.removeWindow(11);
  sim.addWindow({.number = 11, .pid = 10, .bounds = rect(100, 100, 400, 300), .onScreen = false});
  double start = sim.systemUptime();
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":1,"y":2)"),
            ok(R"({"x":1,"y":2,"width":400,"height":300})"));

  // Known through accessibility alone: there is no window-server number to
  // look up at all.
  ElementId palette = element(10, "AXWindow");
  sim.setAttribute(palette, "AXPosition", platform::Point{0, 0}, true);
  sim.setAttribute(palette, "AXSize", platform::Size{50, 50}, true);
  store(palette, "ax2", std::nullopt);
  sim.clearCalls();
  EXPECT_EQ(text(R"("windowId":"ax2","action":"resize_window","width":60,"height":70)"),
            ok(R"({"x":0,"y":0,"width":60,"height":70})"));
  for (const auto& call : sim.calls()) EXPECT_NE(call.function, "CGWindowListCopyWindowInfo");
  EXPECT_EQ(sim.systemUptime(), start);
}

std::string failedWith(const std::string& message) {
  return R"({"outcome":"failed","code":"internal","message":")" + message + "\"}";
}

const std::string kUnsupported = R"({"outcome":"unsupported"})";

// The settable checks come before the checks of the values, and the display
// lookup before the check of the layout.
TEST_F(WindowActionTest, RefusesWithTheMessageOfTheFirstProblem) {
  const std::string position = failedWith("Invalid window position");
  const std::string size = failedWith("Invalid window size");
  const std::string layout = failedWith("Invalid window layout");
  const std::pair<const char*, std::string> cases[] = {
      {R"("windowId":"w11","action":"tile_window","layout":"left")", failedWith("Cannot find the window display")},
      {R"("windowId":"w11","action":"tile_window")", failedWith("Cannot find the window display")},
      {R"("windowId":"w12","action":"move_window","x":1,"y":2)", failedWith(kWindowNotInObservationText)},
      {R"("windowId":"w11","action":"move_window","y":2)", position},
      {R"("windowId":"w11","action":"move_window","x":1,"y":null)", position},
      {R"("windowId":"w11","action":"resize_window","width":0,"height":2)", size},
      {R"("windowId":"w11","action":"resize_window","width":10,"height":-2)", size},
      {R"("windowId":"w11","action":"resize_window","width":10)", size},
      {R"("windowId":"w11","action":"close_window")", kUnsupported},
  };
  for (const auto& [fields, answer] : cases) EXPECT_EQ(text(fields), answer) << fields;
  sim.addScreen(kPrimary);
  EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window")"), layout);
  EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window","layout":"Left")"), layout);
  EXPECT_TRUE(sim.writes().empty());

  // An attribute that cannot be set answers before anything else is looked
  // at; one that is not written is not asked about.
  sim.setAttribute(doc, "AXPosition", platform::Point{100, 100}, false);
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window")"), kUnsupported);
  EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window","layout":"nowhere")"), kUnsupported);
  EXPECT_EQ(text(R"("windowId":"w11","action":"resize_window","width":5,"height":5)"),
            ok(R"({"x":100,"y":100,"width":5,"height":5})"));
  sim.setAttributeError(doc, "AXSize", AXError::CannotComplete);
  EXPECT_EQ(text(R"("windowId":"w11","action":"resize_window")"), failedWith("Cannot read window bounds"));

  registry->release("o");
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":1,"y":2)"), failedWith(kWindowNotInObservationText));
}

TEST_F(WindowActionTest, AWriteOrReadThatFailsLeavesTheResultUnknown) {
  sim.setWriteAnswers(doc, "AXSize", {AXError::CannotComplete});
  EXPECT_EQ(text(R"("windowId":"w11","action":"resize_window","width":5,"height":5)"),
            R"({"outcome":"failed","code":"action_result_unknown","message":)"
            R"("The accessibility API reported error -25204 after setting window bounds"})");
  // The size went through; the position did not, and is not undone.
  sim.addScreen(kPrimary);
  sim.setWriteAnswers(doc, "AXPosition", {AXError::Failure});
  EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window","layout":"left")"),
            R"({"outcome":"failed","code":"action_result_unknown","message":)"
            R"("The accessibility API reported error -25200 after setting window bounds"})");
  EXPECT_EQ(sim.writes().back().attribute, "AXPosition");
  auto sizeNow = sim.copyAttributeValue(sim.reference(doc), "AXSize");
  ASSERT_TRUE(sizeNow);
  EXPECT_EQ(sizeNow->size(), (platform::Size{720, 875}));

  // An application that stores something that is no size.
  sim.setWriteAdjustment(doc, "AXSize", [](const CFValue&) { return CFValue("large"); });
  EXPECT_EQ(text(R"("windowId":"w11","action":"resize_window","width":5,"height":5)"),
            R"({"outcome":"failed","code":"action_result_unknown","message":"Cannot read resulting window bounds"})");
}

struct EncodeCase {
  const char* fields;
  CFValue::Kind failing;
};

// The point and the size are both made, also when only one is written, after
// the request's own values were checked and before anything is written.
TEST_F(WindowActionTest, BoundsThatCannotBeEncodedWriteNothing) {
  using Kind = CFValue::Kind;
  const char* move = R"("windowId":"w11","action":"move_window","x":200,"y":150)";
  const char* resize = R"("windowId":"w11","action":"resize_window","width":500,"height":350)";
  const char* center = R"("windowId":"w11","action":"tile_window","layout":"center")";
  const char* left = R"("windowId":"w11","action":"tile_window","layout":"left")";
  const EncodeCase cases[] = {
      {move, Kind::Point},   {move, Kind::Size},   {resize, Kind::Point}, {resize, Kind::Size},
      {center, Kind::Point}, {center, Kind::Size}, {left, Kind::Point},   {left, Kind::Size},
  };
  sim.addScreen(kPrimary);
  const std::string cannotEncode = failedWith("Cannot encode window bounds");
  for (const auto& c : cases) {
    const auto failing = c.failing == Kind::Point ? "point" : "size";
    sim.setValueCreationFails(c.failing, true);
    EXPECT_EQ(text(c.fields), cannotEncode) << c.fields << ", " << failing;
    EXPECT_TRUE(sim.writes().empty()) << c.fields << ", " << failing;
    sim.setValueCreationFails(c.failing, false);
  }
  sim.setValueCreationFails(Kind::Point, true);
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","y":150)"), failedWith("Invalid window position"));
  EXPECT_TRUE(sim.writes().empty());
  sim.setValueCreationFails(Kind::Point, false);
  EXPECT_EQ(text(move), ok(R"({"x":200,"y":150,"width":400,"height":300})"));
}

TEST_F(WindowActionTest, CancelledBeforeTheCallOrWhileWaiting) {
  registry->cancel(kRequest);
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":1,"y":2)"), R"({"outcome":"cancelled"})");
  EXPECT_TRUE(sim.writes().empty());
  EXPECT_TRUE(sim.calls().empty());
  registry->finish(kRequest);

  sim.linkWindow(doc, 11, std::numeric_limits<double>::infinity());
  int looks = 0;
  sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "CGWindowListCopyWindowInfo" && ++looks == 3) registry->cancel(kRequest);
  });
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":1,"y":2)"), R"({"outcome":"cancelled"})");
  EXPECT_EQ(looks, 3);
  sim.setCallHook(nullptr);
}

TEST_F(WindowActionTest, RefusedWithoutAccessibilityTrust) {
  sim.setAccessibilityTrusted(false);
  EXPECT_EQ(text(R"("windowId":"w11","action":"move_window","x":1,"y":2)"),
            R"({"outcome":"permission_missing","missing":["accessibility"]})");
}

// The window is found, and confirmed, through the id it had before the
// window server listed it.
TEST_F(WindowActionTest, FindsTheWindowThroughItsAlias) {
  registry->release("o");
  ElementId sheet = element(10, "AXWindow");
  sim.setAttribute(sheet, "AXPosition", platform::Point{5, 5}, true);
  sim.setAttribute(sheet, "AXSize", platform::Size{50, 50}, true);
  store(sheet, "ax2", std::nullopt);
  sim.addWindow({.number = 12, .pid = 10, .bounds = rect(5, 5, 50, 50)});
  sim.linkWindow(sheet, 12, 0.5);
  ASSERT_EQ(registry->windowId(sim.reference(sheet), 10, "w12", 2), "ax2");
  registry->finish(2);
  double start = sim.systemUptime();
  EXPECT_EQ(text(R"("windowId":"w12","action":"move_window","x":7,"y":8)"),
            ok(R"({"x":7,"y":8,"width":50,"height":50})"));
  EXPECT_GE(sim.systemUptime() - start, 0.5);
}

struct TileCase {
  const char* name;
  std::vector<Screen> screens;
  platform::Rect window;
  const char* bounds;  // the work area of the screen chosen, as "fill" gives it
};

TEST_F(WindowActionTest, TilesOnTheScreenShowingMostOfTheWindow) {
  // Screen rectangles have their origin at the bottom left of the first
  // screen: a screen above it has negative desktop y, and with the shorter
  // screen first the taller one reaches above desktop y 0.
  const Screen right{rect(1440, 0, 1000, 800), rect(1440, 0, 1000, 760)};
  const Screen above{rect(0, 900, 1440, 600), rect(0, 900, 1440, 600)};
  const TileCase cases[] = {
      {"mostly on the right",
       {kPrimary, right},
       rect(1300, 100, 400, 300),
       R"({"x":1440,"y":140,"width":1000,"height":760})"},
      {"half on each: the earlier screen",
       {kPrimary, right},
       rect(1240, 100, 400, 300),
       R"({"x":0,"y":25,"width":1440,"height":875})"},
      {"half on each, listed the other way",
       {right, kPrimary},
       rect(1240, 100, 400, 300),
       R"({"x":1440,"y":40,"width":1000,"height":760})"},
      {"on no screen: the first",
       {right, kPrimary},
       rect(-5000, -5000, 100, 100),
       R"({"x":1440,"y":40,"width":1000,"height":760})"},
      {"above", {kPrimary, above}, rect(100, -500, 400, 300), R"({"x":0,"y":-600,"width":1440,"height":600})"},
  };
  for (const auto& c : cases) {
    sim.reset();
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    script();
    for (const auto& screen : c.screens) sim.addScreen(screen);
    sim.setAttribute(doc, "AXPosition", c.window.origin, true);
    sim.setAttribute(doc, "AXSize", c.window.size, true);
    EXPECT_EQ(text(R"("windowId":"w11","action":"tile_window","layout":"fill")"), ok(c.bounds)) << c.name;
  }
  // Run on the main thread, the lookup is made there at once.
  auto calls = sim.calls();
  auto screens =
      std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.function == "NSScreen.screens"; });
  ASSERT_NE(screens, calls.end());
  EXPECT_TRUE(screens->mainThread);
}

}  // namespace
}  // namespace deskpilot::testing
