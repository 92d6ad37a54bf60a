#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace platform::sim {
namespace {

constexpr CGEventMask kKeyEvents = (1u << 10) | (1u << 11);

UserEvent key(CGKeyCode code, bool down) {
  return {.type = static_cast<std::uint32_t>(down ? CGEventType::KeyDown : CGEventType::KeyUp),
          .fields = {{kCGKeyboardEventKeycode, code}}};
}

std::vector<std::int64_t> streamKeyCodes(Desktop& desktop) {
  std::vector<std::int64_t> out;
  for (const auto& e : desktop.events().streamEvents()) out.push_back(e.event.field(kCGKeyboardEventKeycode));
  return out;
}

// A tap served by a run loop on a thread of its own, as a product runs one.
class TapThread {
 public:
  using Callback = std::function<Event(CGEventTapProxy, CGEventType, const Event&)>;

  TapThread(Desktop& desktop, CGEventMask mask, Callback callback,
            CGEventTapPlacement placement = CGEventTapPlacement::HeadInsert,
            CGEventTapOptions options = CGEventTapOptions::Default)
      : services_(desktop.services()) {
    std::promise<void> ready;
    thread_ = std::thread([&, mask, placement, options, callback = std::move(callback)] {
      loop_ = services_.runLoops.getCurrent();
      tap_ = services_.eventTaps.tapCreate(kCGHIDEventTap, placement, options, mask,
                                           [&, callback](CGEventTapProxy proxy, CGEventType type, const Event& e) {
                                             {
                                               std::scoped_lock lock(mutex_);
                                               callbackThreads_.push_back(std::this_thread::get_id());
                                             }
                                             return callback(proxy, type, e);
                                           });
      auto source = services_.eventTaps.createRunLoopSource(*tap_);
      services_.runLoops.addSource(loop_, *source);
      ready.set_value();
      services_.runLoops.run();
      services_.eventTaps.invalidate(*tap_);
    });
    ready.get_future().wait();
  }
  ~TapThread() { stop(); }

  void stop() {
    if (!thread_.joinable()) return;
    services_.runLoops.performBlock(loop_, [this] { services_.runLoops.stop(services_.runLoops.getCurrent()); });
    services_.runLoops.wakeUp(loop_);
    thread_.join();
  }
  const EventTap& tap() const { return *tap_; }
  std::thread::id id() const { return thread_.get_id(); }
  std::vector<std::thread::id> callbackThreads() const {
    std::scoped_lock lock(mutex_);
    return callbackThreads_;
  }

 private:
  Services& services_;
  RunLoop loop_;
  std::optional<EventTap> tap_;
  mutable std::mutex mutex_;
  std::vector<std::thread::id> callbackThreads_;
  std::thread thread_;
};

TEST(SimRunLoopsTest, BlocksWaitForAWakeUpAndAStopEndsTheRun) {
  Desktop desktop;
  SimRunLoops& loops = desktop.runLoops();
  // A loop without a source has nothing to wait for.
  loops.run();

  std::promise<RunLoop> started;
  std::atomic<int> blocksRun{0};
  std::thread thread([&] {
    RunLoop loop = loops.getCurrent();
    EXPECT_EQ(loop, loops.getCurrent());
    loops.addSource(loop, loops.createSource([] {}));
    started.set_value(loop);
    loops.run();
  });
  RunLoop loop = started.get_future().get();
  EXPECT_NE(loop, loops.getCurrent());
  loops.performBlock(loop, [&] { ++blocksRun; });
  loops.performBlock(loop, [&] {
    ++blocksRun;
    loops.stop(loops.getCurrent());
  });
  loops.wakeUp(loop);
  thread.join();
  EXPECT_EQ(blocksRun, 2);
}

TEST(SimEventTapsTest, ATapNeedsAccessibilityTrust) {
  Desktop desktop;
  EventTaps& taps = desktop.services().eventTaps;
  auto pass = [](CGEventTapProxy, CGEventType, const Event& e) { return e; };
  EXPECT_FALSE(
      taps.tapCreate(kCGHIDEventTap, CGEventTapPlacement::HeadInsert, CGEventTapOptions::Default, kKeyEvents, pass));
  desktop.setAccessibilityTrusted(true);
  auto tap =
      taps.tapCreate(kCGHIDEventTap, CGEventTapPlacement::HeadInsert, CGEventTapOptions::Default, kKeyEvents, pass);
  ASSERT_TRUE(tap);
  EXPECT_TRUE(taps.tapIsEnabled(*tap));
  ASSERT_EQ(desktop.eventTaps().taps().size(), 1u);
  EXPECT_EQ(desktop.eventTaps().taps()[0].mask, kKeyEvents);

  desktop.eventTaps().setRunLoopSourceCreationFails(true);
  EXPECT_FALSE(taps.createRunLoopSource(*tap));
  desktop.reset();
  EXPECT_TRUE(taps.createRunLoopSource(*tap));
  taps.invalidate(*tap);
  EXPECT_FALSE(taps.tapIsEnabled(*tap));
  EXPECT_TRUE(desktop.eventTaps().taps().empty());
}

TEST(SimEventTapsTest, TheTapThreadPassesDropsReplacesAndPostsAheadInStreamOrder) {
  Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  Events& events = desktop.services().events;
  EventTaps& taps = desktop.services().eventTaps;
  // Drops key 1, turns key 2 into key 20, and puts key 30 in front of key 3.
  TapThread thread(desktop, kKeyEvents, [&](CGEventTapProxy proxy, CGEventType, const Event& e) {
    switch (e.getIntegerValueField(kCGKeyboardEventKeycode)) {
      case 1:
        return Event();
      case 2:
        e.setIntegerValueField(kCGKeyboardEventKeycode, 20);
        return e;
      case 3:
        taps.tapPostEvent(proxy, *events.createKeyboardEvent(nullptr, 30, true));
        return e;
      default:
        return e;
    }
  });
  // Events that the tap does not ask for, and those posted behind the HID
  // level, go by at once.
  desktop.events().userInput({.type = 22, .fields = {{kCGKeyboardEventKeycode, 99}}});
  events.post(kCGSessionEventTap, *events.createKeyboardEvent(nullptr, 98, true));
  EXPECT_EQ(streamKeyCodes(desktop), (std::vector<std::int64_t>{99, 98}));
  for (CGKeyCode code : {0, 1, 2, 3, 4}) desktop.events().userInput(key(code, true));
  ASSERT_TRUE(desktop.eventTaps().waitUntilIdle(30));
  EXPECT_EQ(streamKeyCodes(desktop), (std::vector<std::int64_t>{99, 98, 0, 20, 30, 3, 4}));
  auto stream = desktop.events().streamEvents();
  EXPECT_TRUE(stream[4].postedByTap);
  EXPECT_FALSE(stream[5].postedByTap);
  for (auto id : thread.callbackThreads()) EXPECT_EQ(id, thread.id());
  EXPECT_EQ(thread.callbackThreads().size(), 5u);
}

TEST(SimEventTapsTest, TapsRunInStreamOrderAndAListenOnlyTapCannotDrop) {
  Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  std::mutex mutex;
  std::vector<std::string> seen;
  auto note = [&](const char* who) {
    std::scoped_lock lock(mutex);
    seen.push_back(who);
  };
  TapThread tail(
      desktop, kKeyEvents,
      [&](CGEventTapProxy, CGEventType, const Event& e) {
        note("tail");
        return e;
      },
      CGEventTapPlacement::TailAppend);
  TapThread listener(
      desktop, kKeyEvents,
      [&](CGEventTapProxy, CGEventType, const Event&) {
        note("listener");
        return Event();
      },
      CGEventTapPlacement::HeadInsert, CGEventTapOptions::ListenOnly);
  TapThread head(desktop, kKeyEvents, [&](CGEventTapProxy, CGEventType, const Event& e) {
    note("head");
    return e;
  });
  desktop.events().userInput(key(5, true));
  ASSERT_TRUE(desktop.eventTaps().waitUntilIdle(30));
  EXPECT_EQ(seen, (std::vector<std::string>{"head", "listener", "tail"}));
  EXPECT_EQ(streamKeyCodes(desktop), (std::vector<std::int64_t>{5}));
}

TEST(SimEventTapsTest, TheSystemDisablesATapUntilItIsEnabledAgain) {
  Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  EventTaps& taps = desktop.services().eventTaps;
  std::mutex mutex;
  std::vector<CGEventType> types;
  bool reenable = false;
  std::optional<EventTap> self;
  TapThread thread(desktop, kKeyEvents, [&](CGEventTapProxy, CGEventType type, const Event&) {
    std::scoped_lock lock(mutex);
    types.push_back(type);
    if (reenable && type == kCGEventTapDisabledByUserInput) taps.tapEnable(*self, true);
    return Event();  // drops every key
  });
  self = thread.tap();
  desktop.eventTaps().disableBySystem(kCGEventTapDisabledByTimeout);
  EXPECT_FALSE(taps.tapIsEnabled(thread.tap()));
  desktop.events().userInput(key(7, true));  // passes the disabled tap by
  ASSERT_TRUE(desktop.eventTaps().waitUntilIdle(30));
  taps.tapEnable(thread.tap(), true);
  {
    std::scoped_lock lock(mutex);
    reenable = true;
  }
  // This time the callback enables the tap again.
  desktop.eventTaps().disableBySystem(kCGEventTapDisabledByUserInput);
  ASSERT_TRUE(desktop.eventTaps().waitUntilIdle(30));
  EXPECT_TRUE(taps.tapIsEnabled(thread.tap()));
  desktop.events().userInput(key(8, true));  // dropped by the tap
  ASSERT_TRUE(desktop.eventTaps().waitUntilIdle(30));
  std::scoped_lock lock(mutex);
  EXPECT_EQ(types, (std::vector<CGEventType>{kCGEventTapDisabledByTimeout, kCGEventTapDisabledByUserInput,
                                             CGEventType::KeyDown}));
  EXPECT_EQ(streamKeyCodes(desktop), (std::vector<std::int64_t>{7}));
}

TEST(SimEventTapsTest, EventsWaitAtATapWithoutARunningLoopAndGoOnWhenItIsInvalidated) {
  Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  EventTaps& taps = desktop.services().eventTaps;
  int calls = 0;
  auto tap = taps.tapCreate(kCGHIDEventTap, CGEventTapPlacement::HeadInsert, CGEventTapOptions::Default, kKeyEvents,
                            [&](CGEventTapProxy, CGEventType, const Event&) {
                              ++calls;
                              return Event();
                            });
  ASSERT_TRUE(tap);
  desktop.events().userInput(key(1, true));
  desktop.events().userInput(key(2, true));
  EXPECT_EQ(desktop.eventTaps().taps()[0].pending, 2u);
  EXPECT_FALSE(desktop.eventTaps().waitUntilIdle(0));
  EXPECT_TRUE(streamKeyCodes(desktop).empty());
  taps.invalidate(*tap);
  EXPECT_TRUE(desktop.eventTaps().waitUntilIdle(0));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(streamKeyCodes(desktop), (std::vector<std::int64_t>{1, 2}));
}

TEST(SimEventsTest, KeyStateCopiesAndSubtypes) {
  Desktop desktop;
  Events& events = desktop.services().events;
  auto down = [&](CGKeyCode code) { return events.keyState(kCGEventSourceStateHIDSystemState, code); };
  desktop.events().userInput(key(0, true));
  desktop.events().userInput(key(123, true));
  desktop.events().userInput(key(123, false));
  EXPECT_TRUE(down(0));
  EXPECT_FALSE(down(123));
  EXPECT_FALSE(events.keyState(kCGEventSourceStatePrivate, 0));
  // Modifier keys follow their flags; events posted behind the HID level do not count.
  desktop.events().userInput({.type = 12, .flags = kCGEventFlagMaskShift, .fields = {{kCGKeyboardEventKeycode, 56}}});
  desktop.events().userInput(
      {.type = 12, .flags = kCGEventFlagMaskSecondaryFn, .fields = {{kCGKeyboardEventKeycode, 63}}});
  EXPECT_TRUE(down(56));
  EXPECT_TRUE(down(63));
  desktop.events().userInput({.type = 12, .flags = kCGEventFlagMaskShift, .fields = {{kCGKeyboardEventKeycode, 63}}});
  EXPECT_FALSE(down(63));
  events.post(kCGSessionEventTap, *events.createKeyboardEvent(nullptr, 9, true));
  EXPECT_FALSE(down(9));
  events.post(kCGHIDEventTap, *events.createKeyboardEvent(nullptr, 9, true));
  EXPECT_TRUE(down(9));
  desktop.reset();
  EXPECT_FALSE(down(0));

  auto original = events.createKeyboardEvent(nullptr, 4, true);
  auto copy = events.createCopy(*original);
  ASSERT_TRUE(copy);
  copy->setIntegerValueField(kCGKeyboardEventKeycode, 5);
  EXPECT_EQ(original->getIntegerValueField(kCGKeyboardEventKeycode), 4);
  desktop.events().setCreationFails(EventCreation::Copy, true);
  EXPECT_FALSE(events.createCopy(*original));

  desktop.events().userInput({.type = 14, .subtype = 8});
  auto stream = desktop.events().streamEvents();
  ASSERT_EQ(stream.size(), 1u);
  EXPECT_EQ(events.appKitSubtype(desktop.events().eventFrom(stream[0].event)), 8);
  EXPECT_EQ(events.appKitSubtype(*original), 0);
}

}  // namespace
}  // namespace platform::sim
