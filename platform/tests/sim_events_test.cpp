#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace platform::sim {
namespace {

TEST(SimEventsTest, SourcesStampTheirEventsAndCreationFailsOnRequest) {
  Desktop desktop;
  desktop.useVirtualClock(50);
  desktop.keyboardLayouts().setKbdType(44);
  Events& events = desktop.services().events;
  auto a = events.createEventSource(kCGEventSourceStatePrivate);
  auto b = events.createEventSource(kCGEventSourceStatePrivate);
  auto hid = events.createEventSource(kCGEventSourceStateHIDSystemState);
  ASSERT_TRUE(a && b && hid);
  EXPECT_NE(a->getSourceStateID(), b->getSourceStateID());
  EXPECT_EQ(hid->getSourceStateID(), kCGEventSourceStateHIDSystemState);
  // The HID state has the hardware's keyboard; a private source none until given one.
  EXPECT_EQ(hid->getKeyboardType(), 44u);
  EXPECT_EQ(a->getKeyboardType(), 0u);
  a->setKeyboardType(hid->getKeyboardType());
  a->setUserData(0x1234);

  auto down = events.createKeyboardEvent(&*a, 9, true);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->getType(), CGEventType::KeyDown);
  EXPECT_EQ(down->getIntegerValueField(kCGKeyboardEventKeycode), 9);
  EXPECT_EQ(down->getIntegerValueField(kCGEventSourceUserData), 0x1234);
  EXPECT_EQ(down->getIntegerValueField(kCGEventSourceStateID), a->getSourceStateID());
  EXPECT_EQ(down->getIntegerValueField(kCGEventSourceUnixProcessID), getpid());
  EXPECT_EQ(down->getIntegerValueField(kCGKeyboardEventKeyboardType), 44);
  EXPECT_EQ(down->getTimestamp(), 50'000'000'000u);
  // A source that changes later does not change the events made before.
  a->setUserData(7);
  EXPECT_EQ(down->getIntegerValueField(kCGEventSourceUserData), 0x1234);

  desktop.events().setCreationFails(EventCreation::KeyUp, true);
  EXPECT_TRUE(events.createKeyboardEvent(nullptr, 9, true));
  EXPECT_FALSE(events.createKeyboardEvent(nullptr, 9, false));
  desktop.events().setCreationFails(EventCreation::Source, true);
  EXPECT_FALSE(events.createEventSource(kCGEventSourceStatePrivate));
  desktop.events().setCreationFails(EventCreation::Event, true);
  EXPECT_FALSE(events.createEvent(nullptr));
  desktop.reset();
  EXPECT_TRUE(events.createKeyboardEvent(nullptr, 9, false));
  EXPECT_TRUE(events.createEvent(nullptr));
}

TEST(SimEventsTest, MouseAndScrollEventsAndTheirEdits) {
  Desktop desktop;
  Events& events = desktop.services().events;
  desktop.events().setPointerLocation({12, 34});
  EXPECT_EQ(events.createEvent(nullptr)->getLocation(), (Point{12, 34}));
  EXPECT_FALSE(events.createMouseEvent(nullptr, CGEventType::KeyDown, {1, 2}, CGMouseButton::Left));

  auto mouse = events.createMouseEvent(nullptr, CGEventType::OtherMouseDown, {5, 6}, CGMouseButton::Center);
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->getLocation(), (Point{5, 6}));
  EXPECT_EQ(mouse->getIntegerValueField(kCGMouseEventButtonNumber), 2);
  mouse->setIntegerValueField(kCGMouseEventClickState, 2);
  mouse->setFlags(kCGEventFlagMaskShift);
  mouse->setType(CGEventType::OtherMouseUp);
  mouse->setLocation({7, 8});
  EXPECT_EQ(mouse->getIntegerValueField(kCGMouseEventClickState), 2);
  EXPECT_EQ(mouse->getFlags(), kCGEventFlagMaskShift);
  EXPECT_EQ(mouse->getType(), CGEventType::OtherMouseUp);
  EXPECT_EQ(mouse->getLocation(), (Point{7, 8}));
  EXPECT_EQ(mouse->getIntegerValueField(kCGEventWindowNumberField), 0);  // unset fields read 0

  auto scroll = events.createScrollWheelEvent(nullptr, CGScrollEventUnit::Line, 2, -3, 4, 9);
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->getType(), CGEventType::ScrollWheel);
  EXPECT_EQ(scroll->getLocation(), (Point{12, 34}));
  EXPECT_EQ(scroll->getIntegerValueField(kCGScrollWheelEventDeltaAxis1), -3);
  EXPECT_EQ(scroll->getIntegerValueField(kCGScrollWheelEventDeltaAxis2), 4);
  EXPECT_EQ(scroll->getIntegerValueField(kCGScrollWheelEventDeltaAxis3), 0);

  auto text = events.createKeyboardEvent(nullptr, 0, true);
  text->keyboardSetUnicodeString(u"h\U0001F600");
  EXPECT_EQ(text->keyboardGetUnicodeString(), u"h\U0001F600");
}

TEST(SimEventsTest, PostsRecordTheEventAsItWasWithRouteAndThread) {
  Desktop desktop;
  Events& events = desktop.services().events;
  auto event = events.createKeyboardEvent(nullptr, 4, true);
  event->setFlags(kCGEventFlagMaskCommand);
  events.post(kCGHIDEventTap, *event);
  event->setFlags(0);
  event->setIntegerValueField(kCGEventTargetUnixProcessID, 77);
  std::thread([&] { events.postToPid(77, *event); }).join();

  auto posted = desktop.events().posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].route, PostRoute::Tap);
  EXPECT_EQ(posted[0].tap, kCGHIDEventTap);
  EXPECT_EQ(posted[0].event.flags, kCGEventFlagMaskCommand);
  EXPECT_EQ(posted[0].event.field(kCGEventTargetUnixProcessID), 0);
  EXPECT_TRUE(posted[0].mainThread);
  EXPECT_EQ(posted[1].route, PostRoute::Pid);
  EXPECT_EQ(posted[1].pid, 77);
  EXPECT_EQ(posted[1].event.flags, 0u);
  EXPECT_EQ(posted[1].event.field(kCGEventTargetUnixProcessID), 77);
  EXPECT_FALSE(posted[1].mainThread);
  EXPECT_NE(posted[1].thread, posted[0].thread);
}

TEST(SimEventsTest, RunTimeSymbolsActOnTheStandInsEventsUntilTakenAway) {
  Desktop desktop;
  DynamicLoader& loader = desktop.services().dynamicLoader;
  void* sky = loader.open(kSkyLightPath, kRTLDLazy | kRTLDLocal);
  void* graphics = loader.open(kCoreGraphicsPath, kRTLDLazy | kRTLDLocal);
  ASSERT_TRUE(sky && graphics);
  EXPECT_FALSE(loader.symbol(sky, "CGEventSetWindowLocation"));  // each library has its own
  auto post = reinterpret_cast<EventPostToPidFunction>(loader.symbol(sky, "SLEventPostToPid"));
  auto locate = reinterpret_cast<EventSetWindowLocationFunction>(loader.symbol(graphics, "CGEventSetWindowLocation"));
  ASSERT_TRUE(post && locate);

  auto event =
      desktop.services().events.createMouseEvent(nullptr, CGEventType::LeftMouseDown, {100, 200}, CGMouseButton::Left);
  locate(event->ref(), {10, 20});
  post(42, event->ref());
  auto posted = desktop.events().posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].route, PostRoute::SkyLightPid);
  EXPECT_EQ(posted[0].pid, 42);
  EXPECT_EQ(posted[0].event.windowLocation, (Point{10, 20}));
  EXPECT_EQ(posted[0].event.location, (Point{100, 200}));

  desktop.dynamicLoader().setSymbolAvailable("SLEventPostToPid", false);
  desktop.dynamicLoader().setLibraryAvailable(kCoreGraphicsPath, false);
  EXPECT_FALSE(loader.symbol(sky, "SLEventPostToPid"));
  EXPECT_FALSE(loader.open(kCoreGraphicsPath, kRTLDLazy | kRTLDLocal));
  EXPECT_FALSE(loader.open("/usr/lib/nothing.dylib", kRTLDLazy));
  auto lookups = desktop.dynamicLoader().lookups();
  ASSERT_EQ(lookups.size(), 8u);
  EXPECT_EQ(lookups[0].function, "dlopen");
  EXPECT_EQ(lookups[0].mode, 5);
  EXPECT_TRUE(lookups[0].found);
  EXPECT_EQ(lookups[5].name, "SLEventPostToPid");
  EXPECT_FALSE(lookups[5].found);
  desktop.reset();
  EXPECT_TRUE(loader.symbol(sky, "SLEventPostToPid"));
}

TEST(SimEventsTest, TheEventStreamReachesMonitorsOnTheMainQueue) {
  Desktop desktop;
  desktop.useVirtualClock(100);
  std::vector<std::pair<char, AppKitEvent>> seen;
  auto& monitors = desktop.services().eventMonitors;
  auto global = monitors.addGlobalMonitor(1u << 10 | 1u << 14, [&](const AppKitEvent& e) { seen.push_back({'g', e}); });
  auto local = monitors.addLocalMonitor(~NSEventMask{0}, [&](const AppKitEvent& e) -> std::optional<AppKitEvent> {
    seen.push_back({'l', e});
    return e;
  });
  ASSERT_TRUE(global && local);

  // The user types into another application; a forged field stays.
  desktop.events().userInput({.type = 10, .fields = {{kCGEventSourceUserData, 99}}});
  // Scrolling is not in the global monitor's mask.
  desktop.events().userInput({.type = 22});
  // A system-defined event sent here, with its own time stamp.
  desktop.events().userInput({.type = 14, .subtype = 8, .timestamp = 250.5, .toThisApplication = true});
  // A posted event reaches the global monitors while another application is
  // in front, the local ones while this process is.
  auto posted = desktop.services().events.createKeyboardEvent(nullptr, 1, true);
  desktop.services().events.post(kCGHIDEventTap, *posted);
  desktop.addApplication({.pid = getpid(), .active = true});
  desktop.services().events.post(kCGSessionEventTap, *posted);
  // Posts to a process reach only that process.
  desktop.services().events.postToPid(getpid(), *posted);
  EXPECT_TRUE(seen.empty());
  desktop.pumpMainQueue();

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, 'g');
  EXPECT_EQ(seen[0].second.type, 10u);
  EXPECT_DOUBLE_EQ(seen[0].second.timestamp, 100);
  EXPECT_EQ(seen[0].second.cgEvent.getIntegerValueField(kCGEventSourceUserData), 99);
  EXPECT_EQ(seen[0].second.cgEvent.getIntegerValueField(kCGEventSourceUnixProcessID), 0);
  EXPECT_EQ(seen[1].first, 'l');
  EXPECT_EQ(seen[1].second.subtype, 8);
  EXPECT_DOUBLE_EQ(seen[1].second.timestamp, 250.5);
  EXPECT_EQ(seen[2].first, 'g');
  EXPECT_EQ(seen[2].second.cgEvent.getIntegerValueField(kCGEventSourceUnixProcessID), getpid());
  EXPECT_NE(seen[2].second.cgEvent.ref(), posted->ref());  // a copy
  EXPECT_EQ(seen[3].first, 'l');
  EXPECT_EQ(desktop.eventMonitors().localAnswers(), (std::vector<bool>{true, true}));

  // A removed monitor sees nothing more, even of events already on their way.
  desktop.events().userInput({.type = 10});
  monitors.removeMonitor(*global);
  desktop.pumpMainQueue();
  EXPECT_EQ(seen.size(), 4u);
  ASSERT_EQ(desktop.eventMonitors().monitors().size(), 1u);

  desktop.eventMonitors().setInstallationFails(false, true);
  EXPECT_FALSE(monitors.addGlobalMonitor(1, [](const AppKitEvent&) {}));
  EXPECT_TRUE(monitors.addLocalMonitor(1, [](const AppKitEvent& e) { return std::optional<AppKitEvent>(e); }));
}

TEST(SimEventsTest, InputStateOfTheSession) {
  Desktop desktop;
  desktop.useVirtualClock(100);
  Events& events = desktop.services().events;
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, kCGAnyInputEventType), 100);
  desktop.events().userInput({.type = 1});
  desktop.advanceClock(2.5);
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, kCGAnyInputEventType), 2.5);
  // Only events that enter at the HID level count; a HID mouse event moves the pointer.
  auto click = events.createMouseEvent(nullptr, CGEventType::LeftMouseDown, {3, 4}, CGMouseButton::Left);
  events.post(kCGSessionEventTap, *click);
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, kCGAnyInputEventType), 2.5);
  EXPECT_EQ(desktop.events().pointerLocation(), (Point{0, 0}));
  events.post(kCGHIDEventTap, *click);
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, kCGAnyInputEventType), 0);
  EXPECT_EQ(desktop.events().pointerLocation(), (Point{3, 4}));
  desktop.advanceClock(1);
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, 1), 1);
  // A type never seen counts from start-up.
  EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(kCGEventSourceStateHIDSystemState, 10), 103.5);

  EXPECT_FALSE(events.isSecureEventInputEnabled());
  desktop.events().setSecureEventInput(true);
  EXPECT_TRUE(events.isSecureEventInputEnabled());
}

TEST(SimMainRunLoopTest, RepeatingTimersFollowTheClockWithoutCatchingUp) {
  Desktop desktop;
  desktop.useVirtualClock(0);
  int fired = 0;
  bool onMain = true;
  MainRunLoop& loop = desktop.services().mainRunLoop;
  RunLoopTimerToken timer = loop.addRepeatingTimer(0.1, [&] {
    ++fired;
    onMain = onMain && platform::isMainThread();
  });
  desktop.advanceClock(0.05);
  desktop.pumpMainQueue();
  EXPECT_EQ(fired, 0);
  desktop.advanceClock(0.05);
  desktop.pumpMainQueue();
  EXPECT_EQ(fired, 1);
  // A long pause gives one firing, and the rhythm goes on from there.
  desktop.advanceClock(600);
  desktop.pumpMainQueue();
  EXPECT_EQ(fired, 2);
  desktop.advanceClock(0.1);
  desktop.pumpMainQueue();
  EXPECT_EQ(fired, 3);
  ASSERT_EQ(desktop.mainRunLoop().timers().size(), 1u);
  EXPECT_DOUBLE_EQ(desktop.mainRunLoop().timers()[0].interval, 0.1);

  loop.invalidateTimer(timer);
  desktop.advanceClock(1);
  desktop.pumpMainQueue();
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(desktop.mainRunLoop().timers().empty());
  EXPECT_TRUE(onMain);
}

TEST(SimFileManagerTest, ListsOnlyScriptedDirectories) {
  Desktop desktop;
  FileManager& files = desktop.services().fileManager;
  EXPECT_FALSE(files.contentsOfDirectory("/Applications/Foo.app/Contents/Frameworks"));
  desktop.fileManager().setDirectory("/Applications/Foo.app/Contents/Frameworks/", {"Foo Framework.framework"});
  EXPECT_EQ(files.contentsOfDirectory("/Applications/Foo.app/Contents/Frameworks"),
            std::vector<std::string>{"Foo Framework.framework"});
  desktop.reset();
  EXPECT_FALSE(files.contentsOfDirectory("/Applications/Foo.app/Contents/Frameworks"));
}

}  // namespace
}  // namespace platform::sim
