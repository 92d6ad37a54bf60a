#include <gtest/gtest.h>

#include <cmath>

#include "reading/accessibility_status.hpp"
#include "reading/ax_reader.hpp"
#include "reading/clip.hpp"
#include "reading/element_description.hpp"
#include "scripted_desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::CFValue;
using support::json::Value;
using testing::ScriptedDesktop;

std::string text(const Value& v) { return support::json::write(v).value(); }

class AXReadingTest : public ::testing::Test {
 protected:
  ScriptedDesktop d;
  AXReader reader{d.sim, d.sim};
  static constexpr pid_t kPid = 40;

  void SetUp() override { d.sim.addApplication({.pid = kPid}); }

  std::vector<platform::sim::CallRecord> axCalls(const std::string& function) {
    std::vector<platform::sim::CallRecord> out;
    for (const auto& c : d.sim.calls()) {
      if (c.function == function) out.push_back(c);
    }
    return out;
  }
};

TEST_F(AXReadingTest, BudgetedCallSlicesTheTimeOutAndRestoresTheDefault) {
  auto e = d.element(kPid, "AXButton");
  d.sim.setDelay(e, 5.0);  // never answers in time
  double start = d.sim.systemUptime();
  Budget plenty = DesktopReadBudget{start + 1.0};
  EXPECT_FALSE(reader.readAttributes(d.sim.reference(e), elementAttributes, plenty));
  EXPECT_NEAR(d.sim.systemUptime(), start + 0.12, 1e-6);  // the time-out is a float

  // Only 0.05 s left: the call waits that long.
  Budget little = DesktopReadBudget{d.sim.systemUptime() + 0.05};
  EXPECT_FALSE(reader.readAttributes(d.sim.reference(e), elementAttributes, little));
  auto reads = axCalls("AXUIElementCopyMultipleAttributeValues");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_NEAR(reads[0].timeout, 0.12, 1e-6);
  EXPECT_NEAR(reads[1].timeout, 0.05, 1e-6);

  // Every budgeted call is followed by a reset to the default.
  auto sets = axCalls("AXUIElementSetMessagingTimeout");
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[1].timeout, 0.0);
  EXPECT_EQ(sets[3].timeout, 0.0);

  // Past the deadline no call is made at all.
  d.sim.clearCalls();
  Budget spent = DesktopReadBudget{d.sim.systemUptime()};
  EXPECT_FALSE(reader.readAttributes(d.sim.reference(e), elementAttributes, spent));
  ElementList list = reader.elements(d.sim.reference(e), "AXChildren", 5, spent);
  EXPECT_TRUE(list.unread);
  bool truncated = false;
  EXPECT_FALSE(describe(reader, d.sim.reference(e), "AXWindow", 10, truncated, spent));
  EXPECT_TRUE(d.sim.calls().empty());
}

TEST_F(AXReadingTest, ReadAttributesGivesErrorValuesAsAbsent) {
  auto e = d.element(kPid, "AXButton", {{"AXTitle", "OK"}});
  d.sim.setAttributeError(e, "AXEnabled", AXError::CannotComplete);
  std::vector<std::string> names{"AXRole", "AXEnabled", "AXTitle", "AXMissing"};
  auto values = reader.readAttributes(d.sim.reference(e), names, std::nullopt);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 4u);
  EXPECT_EQ((*values)[0]->string(), "AXButton");
  EXPECT_FALSE((*values)[1]);
  EXPECT_EQ((*values)[2]->string(), "OK");
  EXPECT_FALSE((*values)[3]);
}

TEST_F(AXReadingTest, ElementsCases) {
  auto parent = d.element(kPid, "AXGroup");
  std::vector<platform::sim::ElementId> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(d.element(kPid, "AXButton"));
  d.children(parent, kids);
  auto ref = d.sim.reference(parent);

  ElementList two = reader.elements(ref, "AXChildren", 2, std::nullopt);
  EXPECT_EQ(two.items.size(), 2u);
  EXPECT_EQ(two.total, 5);
  EXPECT_FALSE(two.unread);

  ElementList none = reader.elements(ref, "AXChildren", 0, std::nullopt);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.total, 5);
  EXPECT_FALSE(none.unread);

  ElementList unsupported = reader.elements(ref, "AXRows", 5, std::nullopt);
  EXPECT_TRUE(unsupported.items.empty());
  EXPECT_EQ(unsupported.total, 0);
  EXPECT_FALSE(unsupported.unread);

  d.sim.setAttributeError(parent, "AXChildren", AXError::CannotComplete);
  ElementList failed = reader.elements(ref, "AXChildren", 5, std::nullopt);
  EXPECT_EQ(failed.total, 0);
  EXPECT_TRUE(failed.unread);
}

TEST(Clip, CutsAtCodeUnitsWithoutSplittingPairs) {
  struct Case {
    const char* in;
    std::int64_t limit;
    const char* out;
    bool truncated;
  } cases[] = {
      {"abc", 3, "abc", false},
      {"abcd", 3, "abc", true},
      {"ab\xF0\x9F\x98\x80", 3, "ab", true},  // the pair would be split
      {"ab\xF0\x9F\x98\x80", 4, "ab\xF0\x9F\x98\x80", false},
      {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t", true},  // two-byte letters are one unit
      {"", 1, "", false},
  };
  for (const auto& c : cases) {
    bool truncated = false;
    Value v = clip(CFValue(c.in), c.limit, truncated);
    EXPECT_EQ(v.as_string(), c.out) << c.in;
    EXPECT_EQ(truncated, c.truncated) << c.in;
  }
  bool truncated = true;  // never cleared
  EXPECT_TRUE(clip(CFValue(1.5), 3, truncated).is_null());
  EXPECT_TRUE(clip(std::nullopt, 3, truncated).is_null());
  EXPECT_TRUE(truncated);
}

TEST_F(AXReadingTest, DescribeCheckBoxSecureFieldAndActions) {
  auto box = d.element(kPid, "AXCheckBox",
                       {{"AXTitle", "Remember"},
                        {"AXValue", 1},
                        {"AXEnabled", true},
                        {"AXPosition", platform::Point{10, 20}},
                        {"AXSize", platform::Size{-30, 40}}});
  std::vector<std::string> actions;
  for (int i = 0; i < 20; ++i)
    actions.push_back(i % 7 == 3 ? "Custom" + std::to_string(i) : "AXAction" + std::to_string(i));
  d.sim.setActions(box, actions);
  bool truncated = false;
  auto described = describe(reader, d.sim.reference(box), "AXWindow", 100, truncated, std::nullopt);
  ASSERT_TRUE(described);
  EXPECT_EQ(described->role, "AXCheckBox");
  EXPECT_EQ(text(record(*described)),
            R"({"facts":{"role":"AXCheckBox","subrole":null,"parentRole":"AXWindow","actions":["AXAction0",)"
            R"("AXAction1","AXAction2","AXAction4","AXAction5","AXAction6","AXAction7","AXAction8","AXAction9",)"
            R"("AXAction11","AXAction12","AXAction13","AXAction14","AXAction15","AXAction16","AXAction18"],)"
            R"("checkValue":1,"disclosing":null,"selected":null,"settable":{"value":false,"focused":false,)"
            R"("selected":false,"disclosing":false}},"name":"Remember","value":"1","enabled":true,"focused":null,)"
            R"("bounds":{"x":-20,"y":20,"width":30,"height":40}})");
  EXPECT_FALSE(truncated);

  auto secure = d.element(kPid, "AXTextField", {{"AXSubrole", "AXSecureTextField"}, {"AXDescription", "Password"}});
  d.sim.setAttribute(secure, "AXValue", "hunter2", true);
  auto s = describe(reader, d.sim.reference(secure), "AXGroup", 100, truncated, std::nullopt);
  ASSERT_TRUE(s);
  const auto rec = record(*s);
  EXPECT_TRUE(rec.find("value")->is_null());
  EXPECT_EQ(rec.find("name")->as_string(), "Password");
  EXPECT_TRUE(rec.find("facts")->find("checkValue")->is_null());
  EXPECT_TRUE(rec.find("facts")->find("settable")->find("value")->as_bool());
  for (const auto& c : d.sim.calls()) {
    bool reads =
        c.function == "AXUIElementCopyAttributeValue" || c.function == "AXUIElementCopyParameterizedAttributeValue";
    EXPECT_FALSE(c.element == secure && reads) << "a secure field's value is never read";
  }
}

// Action names are measured in characters, not in bytes of their UTF-8 form.
TEST_F(AXReadingTest, ActionNamesOfAtMost64CharactersAreKept) {
  auto button = d.element(kPid, "AXButton");
  std::string accented;
  for (int i = 0; i < 62; ++i) accented += "\u00e9";  // 64 characters, 126 bytes
  const std::string longest = "AX" + std::string(62, 'a');
  d.sim.setActions(button, {longest, "AX" + std::string(63, 'a'), "AX" + accented, "AX" + accented + "e"});
  bool truncated = false;
  auto described = describe(reader, d.sim.reference(button), "AXWindow", 100, truncated, std::nullopt);
  ASSERT_TRUE(described);
  const auto rec = record(*described);
  const auto& actions = rec.find("facts")->find("actions")->as_array();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].as_string(), longest);
  EXPECT_EQ(actions[1].as_string(), "AX" + accented);
}

TEST_F(AXReadingTest, DescribeReadsLongTextsOnlyUpToTheLimit) {
  auto field = d.element(kPid, "AXTextArea", {{"AXNumberOfCharacters", 500}, {"AXValue", std::string(500, 'x')}});
  std::optional<platform::CFValue> asked;
  d.sim.setParameterizedAttribute(field, "AXStringForRange", [&](const CFValue& range) -> platform::AXResult<CFValue> {
    asked = range;
    return CFValue(std::string(static_cast<std::size_t>(range.range().length), 'x'));
  });
  bool truncated = false;
  auto described = describe(reader, d.sim.reference(field), "AXWindow", 8, truncated, std::nullopt);
  ASSERT_TRUE(described);
  EXPECT_TRUE(truncated);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->range(), (platform::Range{0, 9}));
  EXPECT_EQ(record(*described).find("value")->as_string(), "xxxxxxxx");

  // A role that is not text: no description.
  auto odd = d.sim.addElement(kPid);
  d.sim.setAttribute(odd, "AXRole", 7);
  EXPECT_FALSE(describe(reader, d.sim.reference(odd), "AXWindow", 8, truncated, std::nullopt));
}

TEST_F(AXReadingTest, MainAndFocusedWindowsKeepsOwnWindowsOnce) {
  auto app = d.sim.applicationElement(kPid);
  auto win = d.element(kPid, "AXWindow");
  d.sim.setAttribute(app, "AXMainWindow", d.sim.value(win));
  d.sim.setAttribute(app, "AXFocusedWindow", d.sim.value(win));
  auto windows = reader.mainAndFocusedWindows(d.sim.reference(app), kPid, std::nullopt);
  ASSERT_EQ(windows.size(), 1u);

  auto sheet = d.element(kPid, "AXSheet");
  d.sim.setAttribute(app, "AXFocusedWindow", d.sim.value(sheet));
  EXPECT_EQ(reader.mainAndFocusedWindows(d.sim.reference(app), kPid, std::nullopt).size(), 1u);
  EXPECT_TRUE(reader.mainAndFocusedWindows(d.sim.reference(app), kPid + 1, std::nullopt).empty());
}

TEST(Frame, NeedsAPointAndASizeOfFiniteNumbers) {
  EXPECT_EQ(frame(CFValue(platform::Point{1, 2}), CFValue(platform::Size{3, 4})), (Rect{1, 2, 3, 4}));
  EXPECT_FALSE(frame(CFValue(platform::Size{1, 2}), CFValue(platform::Size{3, 4})));
  EXPECT_FALSE(frame(CFValue(platform::Point{1, 2}), std::nullopt));
  EXPECT_FALSE(frame(CFValue(platform::Point{1, std::nan("")}), CFValue(platform::Size{3, 4})));
}

TEST(AccessibilityStatus, JoinsDistinctReasons) {
  EXPECT_EQ(text(accessibility({}, true)), R"({"status":"available"})");
  EXPECT_EQ(text(accessibility({"a", "b", "a"}, false)), R"({"status":"partial","reason":"a; b"})");
  EXPECT_EQ(text(accessibility({"a"}, true)), R"({"status":"unavailable","reason":"a"})");
}

}  // namespace
}  // namespace deskpilot
