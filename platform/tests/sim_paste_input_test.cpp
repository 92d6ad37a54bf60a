#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace platform::sim {
namespace {

PasteboardData bytes(std::string_view s) { return PasteboardData(s.begin(), s.end()); }

TEST(SimPasteboardTest, ClearCountsAChangeAndWritesJoinIt) {
  Desktop desktop;
  Pasteboard& pb = desktop.services().pasteboard;
  EXPECT_EQ(pb.changeCount(), 0);
  EXPECT_EQ(pb.clearContents(), 1);
  ASSERT_TRUE(pb.setString(u"h\u00e9\U0001F600", NSPasteboardTypeString));
  ASSERT_TRUE(pb.setData({}, "org.example.marker"));
  EXPECT_EQ(pb.changeCount(), 1);
  auto items = pb.pasteboardItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].types(), (std::vector<std::string>{"public.utf8-plain-text", "org.example.marker"}));
  EXPECT_EQ(items[0].dataForType(NSPasteboardTypeString), bytes("h\xc3\xa9\xf0\x9f\x98\x80"));
  EXPECT_EQ(items[0].dataForType("org.example.marker"), PasteboardData{});

  PasteboardItem promised;
  promised.addTypeWithoutData("com.example.promise");
  promised.setDataForType(bytes("x"), "public.png");
  ASSERT_TRUE(pb.writeObjects({promised}));
  items = pb.pasteboardItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].dataForType("com.example.promise"), std::nullopt);
  EXPECT_EQ(items[1].types(), (std::vector<std::string>{"com.example.promise", "public.png"}));
}

TEST(SimPasteboardTest, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xef\xbf\xbd"
            "a");
}

TEST(SimKeyboardLayoutsTest, DeadKeysTypeOnlyWithoutDeadKeyProcessing) {
  Desktop desktop;
  auto& tis = desktop.services().textInputSources;
  EXPECT_FALSE(tis.copyCurrentKeyboardLayoutInputSource());
  ScriptedKeyboardLayout layout = usLayout();
  layout.layout.keys[{kUCModifierCommand, 33}] = {u"\u00b4", true};
  desktop.keyboardLayouts().setCurrentLayout(layout);
  auto source = tis.copyCurrentKeyboardLayoutInputSource();
  ASSERT_TRUE(source);
  auto data = tis.unicodeKeyLayoutData(*source);
  ASSERT_TRUE(data);

  struct Case {
    std::uint16_t key;
    std::uint32_t options;
    std::u16string text;
  };
  const Case cases[] = {{9, 0, u"v"}, {33, 0, u""}, {33, kUCKeyTranslateNoDeadKeysMask, u"\u00b4"}, {127, 0, u""}};
  for (const auto& c : cases) {
    std::uint32_t dead = 0;
    UniChar out[4] = {};
    UniCharCount n = 99;
    ASSERT_EQ(tis.keyTranslate(*data, c.key, kUCKeyActionDown, kUCModifierCommand, tis.kbdType(), c.options, &dead, 4,
                               &n, out),
              noErr);
    EXPECT_EQ(std::u16string(out, n), c.text) << c.key << "," << c.options;
  }
  auto seen = desktop.keyboardLayouts().translations();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].options, kUCKeyTranslateNoDeadKeysMask);
  EXPECT_EQ(seen[2].keyboardType, SimKeyboardLayouts::kDefaultKbdType);

  ScriptedKeyboardLayout bare = usLayout();
  bare.hasLayoutData = false;
  desktop.keyboardLayouts().setASCIICapableLayout(bare);
  auto ascii = tis.copyCurrentASCIICapableKeyboardLayoutInputSource();
  ASSERT_TRUE(ascii);
  EXPECT_EQ(tis.unicodeKeyLayoutData(*ascii), nullptr);
}

TEST(SimAttributeWriteTest, ScriptedAnswersComeFirstThenTheAttributeDecides) {
  Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  desktop.useVirtualClock(10);
  desktop.addApplication({.pid = 7});
  ElementId app = desktop.applicationElement(7);
  Element ref = desktop.reference(app);
  desktop.setWriteAnswers(app, "AXManualAccessibility", {AXError::CannotComplete});
  EXPECT_EQ(desktop.setAttributeValue(ref, "AXManualAccessibility", true).error(), AXError::CannotComplete);
  EXPECT_EQ(desktop.setAttributeValue(ref, "AXManualAccessibility", true).error(), AXError::AttributeUnsupported);
  desktop.setAttribute(app, "AXManualAccessibility", false, true);
  EXPECT_TRUE(desktop.setAttributeValue(ref, "AXManualAccessibility", true));
  EXPECT_TRUE(desktop.copyAttributeValue(ref, "AXManualAccessibility")->boolean());
  desktop.setAttribute(app, "AXTitle", "Notes");
  EXPECT_EQ(desktop.setAttributeValue(ref, "AXTitle", "x").error(), AXError::Failure);

  // A slow application answers "cannot complete" after the object's time-out.
  desktop.setDelay(app, 1.0);
  ASSERT_TRUE(desktop.setMessagingTimeout(ref, 0.25f));
  EXPECT_EQ(desktop.setAttributeValue(ref, "AXManualAccessibility", true).error(), AXError::CannotComplete);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 10.25);

  auto writes = desktop.writes();
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].attribute, "AXManualAccessibility");
  EXPECT_EQ(writes[0].pid, 7);
  EXPECT_TRUE(writes[0].value.boolean());
  EXPECT_EQ(writes[4].result, AXError::CannotComplete);
  EXPECT_FLOAT_EQ(static_cast<float>(writes[4].timeout), 0.25f);
}

TEST(SimWorkspaceTest, ActivationMakesFrontmostAndNotifies) {
  Desktop desktop;
  desktop.addApplication({.pid = 1, .active = true});
  desktop.addApplication({.pid = 2});
  EXPECT_EQ(desktop.frontmostApplication()->pid, 1);
  std::vector<pid_t> seen;
  desktop.addObserver(NSWorkspaceDidActivateApplicationNotification,
                      [&](const WorkspaceNotification& n) { seen.push_back(n.application->pid); });
  desktop.activateApplication(2);
  desktop.activateApplication(99);  // not running: nothing
  EXPECT_EQ(seen, std::vector<pid_t>{2});
  EXPECT_EQ(desktop.frontmostApplication()->pid, 2);
}

TEST(SimDispatchAfterTest, VirtualClockReleasesDueTasksInDeadlineOrder) {
  Desktop desktop;
  desktop.useVirtualClock(0);
  std::vector<int> ran;
  desktop.afterMain(0.6, [&] { ran.push_back(1); });
  desktop.afterMain(0.3, [&] { ran.push_back(2); });
  desktop.afterMain(0.6, [&] { ran.push_back(3); });
  desktop.advanceClock(0.5);
  EXPECT_EQ(desktop.pumpMainQueue(), 1u);
  desktop.advanceClock(0.099);
  EXPECT_EQ(desktop.pumpMainQueue(), 0u);
  desktop.advanceClock(0.001);
  EXPECT_EQ(desktop.pumpMainQueue(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{2, 1, 3}));
}

TEST(SimDispatchAfterTest, RealClockTaskJoinsTheQueueOnItsOwn) {
  Desktop desktop;
  std::mutex m;
  std::condition_variable cv;
  bool queued = false;
  desktop.setMainQueueListener([&] {
    std::scoped_lock lock(m);
    queued = true;
    cv.notify_all();
  });
  bool ran = false;
  desktop.afterMain(0.01, [&] { ran = true; });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return queued; }));
  }
  EXPECT_EQ(desktop.pumpMainQueue(), 1u);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace platform::sim
