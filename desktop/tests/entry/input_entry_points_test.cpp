#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace {

using deskpilot::testing::take;

class InputEntryPoints : public ::testing::Test {
 protected:
  platform::sim::Desktop& sim = platform::sim::shared();
  void SetUp() override {
    sim.reset();
    dp_stop_input_watch();
    dp_set_cursor_windows("[]");
    sim.useVirtualClock(1000);
  }
  void TearDown() override {
    dp_stop_input_watch();
    sim.pumpMainQueue();
    sim.reset();
  }
};

TEST_F(InputEntryPoints, PostInputDecodesChecksAndPosts) {
  const char* malformed = R"({"outcome":"failed","code":"internal","message":"Malformed input event"})";
  for (const char* text : {static_cast<const char*>(nullptr), "", "{", R"({"type":"key","agent":256})",
                           R"({"type":"key","keyCode":0,"down":true,"pid":1.5,"agent":1})"}) {
    EXPECT_EQ(take(dp_post_input(text)), malformed) << (text ? text : "(null)");
  }
  const char* key = R"({"type":"key","keyCode":0,"down":true,"agent":9})";
  EXPECT_EQ(take(dp_post_input(key)), R"({"outcome":"permission_missing","missing":["accessibility"]})");
  EXPECT_TRUE(sim.events().posted().empty());

  sim.setAccessibilityTrusted(true);
  EXPECT_EQ(take(dp_post_input(key)), R"({"outcome":"ok"})");
  EXPECT_EQ(take(dp_post_input(R"({"type":"key","keyCode":0,"down":true})")), malformed);
  sim.addApplication({.pid = 640, .launchDate = 12.5, .bundlePath = "/Applications/Plain.app"});
  sim.fileManager().setDirectory("/Applications/Plain.app/Contents/Frameworks", {});
  sim.addWindow({.number = 64, .pid = 640, .bounds = {{10, 10}, {100, 100}}});
  EXPECT_EQ(
      take(dp_post_input(R"({"type":"mouse","event":"down","x":60,"y":70,"agent":9,"pid":640,"processStartedAt":12.5,)"
                         R"("windowNumber":64})")),
      R"({"outcome":"ok"})");
  auto posted = sim.events().posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].route, platform::sim::PostRoute::Tap);
  EXPECT_EQ(posted[0].tap, platform::kCGHIDEventTap);
  EXPECT_EQ(posted[0].event.field(platform::kCGEventSourceUserData) & 0xFF, 9);
  EXPECT_EQ(posted[1].route, platform::sim::PostRoute::Pid);
  EXPECT_EQ(posted[1].pid, 640);
  EXPECT_EQ(posted[1].event.field(platform::kCGEventWindowNumberField), 64);
  EXPECT_EQ(posted[1].event.windowLocation, (platform::Point{50, 60}));
}

TEST_F(InputEntryPoints, InputStateAndTheWatch) {
  EXPECT_EQ(take(dp_input_state()),
            R"({"secondsSinceInput":1000,"secureInput":false,"observer":null,"foregroundPid":null})");
  sim.setAccessibilityTrusted(true);
  // Another thread reads, but only the main thread starts the watch.
  std::string fromWorker;
  std::thread([&] { fromWorker = take(dp_input_state()); }).join();
  EXPECT_NE(fromWorker.find(R"("observer":null)"), std::string::npos);
  EXPECT_NE(take(dp_input_state()).find(R"("observer":{"confirmed":false,)"), std::string::npos);

  take(dp_post_input(R"({"type":"key","keyCode":0,"down":true,"agent":5})"));
  sim.pumpMainQueue();
  EXPECT_NE(take(dp_input_state()).find(R"("observer":{"confirmed":true,)"), std::string::npos);

  // Stopping works on the main thread only.
  std::thread([] { dp_stop_input_watch(); }).join();
  EXPECT_EQ(sim.eventMonitors().monitors().size(), 2u);
  dp_stop_input_watch();
  EXPECT_TRUE(sim.eventMonitors().monitors().empty());
  std::thread([&] { fromWorker = take(dp_input_state()); }).join();
  EXPECT_NE(fromWorker.find(R"("observer":null)"), std::string::npos);
}

TEST_F(InputEntryPoints, KeyCharactersAndFrontmost) {
  EXPECT_EQ(take(dp_key_characters(9)), R"({"characters":[]})");
  sim.keyboardLayouts().setCurrentLayout(platform::sim::usLayout());
  sim.keyboardLayouts().setASCIICapableLayout(platform::sim::usLayout());
  EXPECT_EQ(take(dp_key_characters(9)), R"({"characters":["v"]})");
  EXPECT_EQ(take(dp_key_characters(65535)), R"({"characters":[]})");

  EXPECT_EQ(take(dp_frontmost()), R"({"pid":null,"windowId":null})");
  sim.addWindow({.number = 8, .pid = 80, .bounds = {{0, 0}, {10, 10}}});
  sim.addWindow({.number = 9, .pid = 90, .bounds = {{0, 0}, {10, 10}}});
  EXPECT_EQ(take(dp_frontmost()), R"({"pid":80,"windowId":"w8"})");
  dp_set_cursor_windows("[8]");
  EXPECT_EQ(take(dp_frontmost()), R"({"pid":90,"windowId":"w9"})");
}

}  // namespace
