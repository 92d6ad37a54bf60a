#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/decode.hpp"
#include "input/agent_tag.hpp"
#include "input/input_routing.hpp"
#include "input/input_state.hpp"
#include "input_scene.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using platform::sim::UserEvent;
using testing::InputScene;

constexpr const char* kNoObserver = "null";
constexpr const char* kFreshObserver =
    R"({"confirmed":false,"secondsSinceExternalInput":null,"secondsSinceSecureInput":null})";

struct WatchScene : InputScene {
  std::string inputStateText() { return support::json::write(inputState(sim.services(), *agents)).value(); }
  std::string observer() { return support::json::write(agents->state()).value(); }
  // The host asks for the input state on another thread.
  std::string inputStateFromWorker() {
    std::string text;
    std::thread([&] { text = inputStateText(); }).join();
    return text;
  }
  // The agent posts a key system-wide, and the main thread serves its queue.
  void agentTypes(std::uint8_t agent = 3) {
    auto record = decode<InputEvent>(R"({"type":"key","keyCode":4,"down":true,"agent":)" + std::to_string(agent) + "}");
    ASSERT_EQ(support::json::write(post(desk(), *record)).value(), R"({"outcome":"ok"})");
    sim.pumpMainQueue();
  }
  void user(const UserEvent& event) {
    sim.events().userInput(event);
    sim.pumpMainQueue();
  }
  void advance(double seconds) {
    sim.advanceClock(seconds);
    sim.pumpMainQueue();
  }
  // Not watching, with no monitor and no poll left installed.
  bool unwatched() {
    return observer() == kNoObserver && sim.eventMonitors().monitors().empty() && sim.mainRunLoop().timers().empty();
  }
};

TEST(AgentInput, TheFirstMainThreadReadStartsTheWatch) {
  WatchScene s;
  s.sim.addApplication({.pid = 700, .active = true});
  s.sim.keyboardLayouts().setKbdType(43);
  EXPECT_EQ(s.inputStateText(), R"({"secondsSinceInput":1000,"secureInput":false,"observer":)" +
                                    std::string(kFreshObserver) + R"(,"foregroundPid":700})");
  auto monitors = s.sim.eventMonitors().monitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_FALSE(monitors[0].local);
  EXPECT_TRUE(monitors[1].local);
  for (const auto& m : monitors) EXPECT_EQ(m.mask, 0x1EE5C5CFEu);
  auto timers = s.sim.mainRunLoop().timers();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_DOUBLE_EQ(timers[0].interval, 0.1);
  // A second read keeps the one watch.
  s.inputStateText();
  EXPECT_EQ(s.sim.eventMonitors().monitors().size(), 2u);
  EXPECT_EQ(s.sim.mainRunLoop().timers().size(), 1u);

  // The agents' sources: private, tagged, with the HID state's keyboard, kept.
  auto a = s.agents->source(3);
  auto b = s.agents->source(4);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->getUserData(), agentTag(3));
  EXPECT_EQ(static_cast<std::uint64_t>(a->getUserData()) >> 8, kAgentTagMarker);
  EXPECT_EQ(a->getUserData() & 0xFF, 3);
  EXPECT_EQ(a->getKeyboardType(), 43u);
  EXPECT_NE(a->getSourceStateID(), b->getSourceStateID());
  EXPECT_EQ(s.agents->source(3)->getSourceStateID(), a->getSourceStateID());
}

TEST(AgentInput, TellsTheAgentsOwnEventsFromTheUsers) {
  WatchScene s;
  s.inputStateText();
  s.agentTypes();
  EXPECT_EQ(s.observer(), R"({"confirmed":true,"secondsSinceExternalInput":null,"secondsSinceSecureInput":null})");
  s.advance(1);
  s.user({.type = 1});
  s.advance(2);
  EXPECT_EQ(s.observer(), R"({"confirmed":true,"secondsSinceExternalInput":2,"secondsSinceSecureInput":null})");
  // The HID state counts both, the agent's and the user's.
  EXPECT_NE(s.inputStateText().find(R"("secondsSinceInput":2,)"), std::string::npos);
  // While this process is in front its local monitor sees the agent's events
  // and passes them on unchanged.
  s.sim.addApplication({.pid = getpid(), .active = true});
  s.agentTypes();
  EXPECT_EQ(s.sim.eventMonitors().localAnswers(), std::vector<bool>{true});
}

TEST(AgentInput, WhatCountsAsTheUsersInput) {
  struct Case {
    const char* name;
    std::function<UserEvent(WatchScene&)> event;
    const char* observer;
  };
  auto tagged = [](std::uint8_t agent, std::int64_t pid, std::int64_t stateID) {
    return UserEvent{.type = 10,
                     .fields = {{platform::kCGEventSourceUserData, agentTag(agent)},
                                {platform::kCGEventSourceUnixProcessID, pid},
                                {platform::kCGEventSourceStateID, stateID}}};
  };
  const char* external = R"({"confirmed":false,"secondsSinceExternalInput":0,"secondsSinceSecureInput":null})";
  const char* agent = R"({"confirmed":true,"secondsSinceExternalInput":null,"secondsSinceSecureInput":null})";
  const Case cases[] = {
      {"the agent's tag, process and source",
       [&](WatchScene& s) { return tagged(3, getpid(), s.agents->source(3)->getSourceStateID()); }, agent},
      {"the tag from another process",
       [&](WatchScene& s) { return tagged(3, getpid() + 1, s.agents->source(3)->getSourceStateID()); }, external},
      {"the tag of an agent without a source here",
       [&](WatchScene& s) { return tagged(7, getpid(), s.agents->source(3)->getSourceStateID()); }, external},
      {"the tag with another agent's source state",
       [&](WatchScene& s) {
         s.agents->source(3);
         return tagged(3, getpid(), s.agents->source(4)->getSourceStateID());
       },
       external},
      {"another marker",
       [&](WatchScene& s) {
         UserEvent e = tagged(3, getpid(), s.agents->source(3)->getSourceStateID());
         e.fields[platform::kCGEventSourceUserData] ^= std::int64_t{1} << 40;
         return e;
       },
       external},
      {"a media key", [](WatchScene&) { return UserEvent{.type = 14, .subtype = 8}; }, external},
      {"another system-defined event", [](WatchScene&) { return UserEvent{.type = 14, .subtype = 7}; }, kFreshObserver},
      {"an event stamped in the future", [](WatchScene&) { return UserEvent{.type = 11, .timestamp = 1005.0}; },
       external},
      {"an event sent to this application",
       [](WatchScene&) { return UserEvent{.type = 22, .toThisApplication = true}; }, external},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchScene s;
    s.inputStateText();
    s.user(c.event(s));
    EXPECT_EQ(s.observer(), c.observer);
  }
}

TEST(AgentInput, SecureInputIsSeenWithinOnePoll) {
  WatchScene s;
  s.sim.events().setSecureEventInput(true);
  EXPECT_EQ(s.inputStateText(),
            R"({"secondsSinceInput":1000,"secureInput":true,"observer":{"confirmed":false,)"
            R"("secondsSinceExternalInput":null,"secondsSinceSecureInput":0},"foregroundPid":null})");
  s.advance(0.1);
  s.advance(0.1);
  s.advance(0.05);
  // The last poll came at 0.2.
  EXPECT_NEAR(s.agents->state().as_object().find("secondsSinceSecureInput")->as_number().as_double(), 0.05, 1e-9);
  s.sim.events().setSecureEventInput(false);
  s.advance(0.1);  // the poll that finds it off sets it once more
  s.advance(3);
  EXPECT_NEAR(s.agents->state().as_object().find("secondsSinceSecureInput")->as_number().as_double(), 3.0, 1e-9);
}

TEST(AgentInput, TheWatchEndsSixHundredSecondsAfterTheLastMainThreadRead) {
  WatchScene s;
  s.inputStateText();
  s.user({.type = 10});
  // A read on another thread neither keeps the watch alive nor changes it.
  s.advance(300);
  EXPECT_NE(s.inputStateFromWorker().find(R"("observer":{"confirmed":false,"secondsSinceExternalInput":300,)"),
            std::string::npos);
  s.advance(299.95);
  EXPECT_NE(s.observer(), kNoObserver);
  s.advance(0.2);
  EXPECT_TRUE(s.unwatched());
  // Off the main thread a read does not start it again.
  EXPECT_NE(s.inputStateFromWorker().find(R"("observer":null)"), std::string::npos);
  EXPECT_TRUE(s.sim.eventMonitors().monitors().empty());
  // The next main-thread read starts a fresh watch that saw nothing yet.
  s.inputStateText();
  EXPECT_EQ(s.observer(), kFreshObserver);
}

TEST(AgentInput, StartingAndStoppingHappenOnTheMainThreadOnly) {
  WatchScene s;
  std::thread([&] { s.agents->refresh(); }).join();
  EXPECT_TRUE(s.unwatched());
  s.inputStateText();
  std::thread([&] { s.agents->unwatch(); }).join();
  EXPECT_EQ(s.observer(), kFreshObserver);
  s.agents->unwatch();
  EXPECT_TRUE(s.unwatched());
}

TEST(AgentInput, WithoutTrustThereIsNoWatch) {
  WatchScene s;
  s.inputStateText();
  s.sim.setAccessibilityTrusted(false);
  s.sim.events().setSecureEventInput(true);
  s.sim.addApplication({.pid = 700, .active = true});
  EXPECT_EQ(s.inputStateText(), R"({"secondsSinceInput":1000,"secureInput":true,"observer":null,"foregroundPid":700})");
  EXPECT_TRUE(s.unwatched());
}

TEST(AgentInput, AMonitorThatCannotBeInstalledLeavesTheWatchOff) {
  for (bool local : {false, true}) {
    WatchScene s;
    s.sim.eventMonitors().setInstallationFails(local, true);
    s.inputStateText();
    EXPECT_TRUE(s.unwatched());
  }
}

TEST(AgentInput, AGoneInstanceIgnoresItsMonitorsAndPoll) {
  WatchScene s;
  s.inputStateText();
  s.agents.reset();
  s.user({.type = 10});
  s.advance(1);
  EXPECT_EQ(s.sim.eventMonitors().monitors().size(), 2u);
}

}  // namespace
}  // namespace deskpilot
