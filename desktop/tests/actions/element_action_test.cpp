#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "actions/element_action.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "menu_scene.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::CFValue;
using platform::sim::ElementId;
using testing::kMenuPid;
using testing::MenuScene;

const std::string kOk = R"({"outcome":"ok"})";
const std::string kVerified = R"({"outcome":"ok","valueVerified":true})";
const std::string kCancelled = R"({"outcome":"cancelled"})";
const std::string kUnverified =
    R"({"outcome":"failed","code":"action_result_unknown","message":"The accessibility value could not be committed and verified after setting it"})";

std::string internal(std::string_view message) { return encodeText(failed(message)); }

// The element indexes of the stored observation "o".
enum Index : std::int64_t { kButton, kField, kSlider, kNumberField, kAddress, kWeb, kAbout, kOpen, kStray, kCount };

class ElementActionTest : public ::testing::Test {
 protected:
  MenuScene d;
  ElementId slider{}, numberField{}, address{}, web{}, stray{};

  void SetUp() override {
    d.sim.setAttribute(d.field, "AXValue", "old", true);
    d.sim.setAttribute(d.field, "AXFocused", true, true);
    d.sim.setAttribute(d.field, "AXTitle", "Name", true);
    slider = d.element(kMenuPid, "AXSlider");
    d.sim.setAttribute(slider, "AXValue", 5, true);
    numberField = d.element(kMenuPid, "AXTextField");
    d.sim.setAttribute(numberField, "AXValue", 3, true);
    d.sim.setAttribute(numberField, "AXFocused", false, true);
    address = d.element(kMenuPid, "AXTextField");
    d.sim.setAttribute(address, "AXValue", "", true);
    d.sim.setAttribute(address, "AXFocused", false, true);
    web = d.element(kMenuPid, "AXWebArea");
    d.sim.setAttribute(web, "AXFocused", false, true);
    // A button whose window no longer answers.
    stray = d.element(kMenuPid, "AXButton");
    auto silent = d.element(kMenuPid, "AXWindow");
    d.children(silent, {stray});
    d.sim.setElementError(silent, AXError::CannotComplete);
    for (ElementId e : {d.button, d.about, d.open, stray}) d.sim.setActions(e, {"AXPress", "AXShowMenu"});

    Observation o;
    for (ElementId e : {d.button, d.field, slider, numberField, address, web, d.about, d.open, stray}) {
      o.refs.push_back(d.sim.reference(e));
    }
    o.offSpaceSafariAddressFields = {kAddress};
    o.offSpaceSafariWebElements = {kWeb};
    d.registry->keep("o", o);
    d.sim.clearCalls();
  }

  std::string act(const std::string& request, std::uint64_t id = 1) {
    auto decoded = decode<ElementActionRequest>(request);
    EXPECT_TRUE(decoded) << request;
    if (!decoded) return "";
    return encodeText(elementAction(d.desk(), *decoded, id));
  }

  // A request on element `index` of "o", with the rest of the keys.
  static std::string on(std::int64_t index, const std::string& rest) {
    return R"({"observationId":"o","index":)" + std::to_string(index) + "," + rest + "}";
  }
};

TEST_F(ElementActionTest, ActionsAndTheMenuPolicy) {
  EXPECT_EQ(act(on(kButton, R"("kind":"ax_action","name":"AXPress","reservedChords":[])")), kOk);
  // Press-like actions on a refused menu item are answered, not sent.
  EXPECT_EQ(act(on(kAbout, R"("kind":"ax_action","name":"AXPress","reservedChords":[])")),
            encodeText(menuPolicyDenied()));
  EXPECT_EQ(act(on(kOpen, R"("kind":"ax_action","name":"AXShowMenu")")), encodeText(menuPolicyDenied()));
  // Other actions are not vetted.
  EXPECT_EQ(
      act(on(kAbout, R"("kind":"ax_action","name":"AXCancel","reservedChords":[])")),
      R"({"outcome":"failed","code":"action_result_unknown","message":"The accessibility API reported error -25206 after the action was sent"})");
  EXPECT_EQ(act(on(kOpen, R"("kind":"ax_action","name":"AXPress","reservedChords":[])")), kOk);
  // A menu walk that could not read every level.
  EXPECT_EQ(
      act(on(kStray, R"("kind":"ax_action","name":"AXPick","reservedChords":[])")),
      R"({"outcome":"failed","code":"backend_unavailable","message":"Menu state could not be checked. Observe again before retrying."})");

  auto performed = d.sim.performedActions();
  ASSERT_EQ(performed.size(), 3u);
  EXPECT_EQ(performed[0].element, d.button);
  EXPECT_EQ(performed[1].action, "AXCancel");
  EXPECT_EQ(performed[2].element, d.open);
  EXPECT_TRUE(d.sim.events().posted().empty());
}

TEST_F(ElementActionTest, ChecksBeforeTheElementIsTouched) {
  const std::string released = internal(kObservationReleased);
  EXPECT_EQ(act(on(-1, R"("kind":"ax_action","name":"AXPress")")), released);
  EXPECT_EQ(act(on(kCount, R"("kind":"ax_action","name":"AXPress")")), released);
  EXPECT_EQ(act(R"({"observationId":"gone","index":0,"kind":"ax_action","name":"AXPress"})"), released);
  EXPECT_EQ(act(R"({"observationId":"gone","index":0,"kind":"click","name":"AXPress"})"), released);
  EXPECT_EQ(act(on(kButton, R"("kind":"click","name":"AXPress")")), internal(kUnknownElementRoute));
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue")")), internal(kAttributeNeedsValue));
  EXPECT_EQ(act(on(kSlider, R"("kind":"ax_attribute","name":"AXValue","string":"4 2")")), internal(kNotANumber));
  // Focusing web content of a Safari window on another Space.
  EXPECT_EQ(act(on(kWeb, R"("kind":"ax_attribute","name":"AXFocused","bool":true)")), R"({"outcome":"unsupported"})");
  EXPECT_EQ(act(on(kWeb, R"("kind":"ax_attribute","name":"AXFocused","bool":false)")), kOk);

  d.registry->cancel(5);
  EXPECT_EQ(act(on(kButton, R"("kind":"ax_action","name":"AXPress")"), 5), kCancelled);
  d.sim.setAccessibilityTrusted(false);
  EXPECT_EQ(act(on(kButton, R"("kind":"ax_action","name":"AXPress")"), 5), encodeText(accessibilityMissing()));
  EXPECT_TRUE(d.sim.performedActions().empty());
  EXPECT_EQ(d.sim.writes().size(), 1u);  // the web element's focus set to false
}

TEST_F(ElementActionTest, WritesThatAreNotReadBack) {
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXTitle","string":"Given")")), kOk);
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXFocused","bool":false)")), kOk);
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue","bool":true)")), kOk);
  d.sim.setWriteAnswers(d.field, "AXTitle", {AXError::CannotComplete});
  EXPECT_EQ(
      act(on(kField, R"("kind":"ax_attribute","name":"AXTitle","string":"Again")")),
      R"({"outcome":"failed","code":"action_result_unknown","message":"The accessibility API reported error -25204 after the action was sent"})");

  auto writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].value, CFValue("Given"));
  EXPECT_EQ(writes[1].value, CFValue(false));
  EXPECT_EQ(writes[2].value, CFValue(true));
  // Only the role is read, to tell a text field.
  for (const auto& call : d.sim.calls()) {
    if (call.function == "AXUIElementCopyAttributeValue") {
      EXPECT_EQ(call.attribute, "AXRole");
    }
  }
}

TEST_F(ElementActionTest, VerifiedTextWriteBlursTheFocusedField) {
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue","string":"new","bool":false)")), kVerified);
  auto writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].attribute, "AXValue");
  EXPECT_EQ(writes[0].value, CFValue("new"));
  EXPECT_EQ(writes[1].attribute, "AXFocused");
  EXPECT_EQ(writes[1].value, CFValue(false));

  // Written as text into a text field even when it holds a number; an
  // unfocused field is not blurred.
  d.sim.clearWrites();
  EXPECT_EQ(act(on(kNumberField, R"("kind":"ax_attribute","name":"AXValue","string":"12")")), kVerified);
  writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].value.isString());
}

TEST_F(ElementActionTest, NumbersAreWrittenAsNumbersAndVerified) {
  EXPECT_EQ(act(on(kSlider, R"("kind":"ax_attribute","name":"AXValue","string":" 42\t")")), kVerified);
  auto writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].value.kind(), CFValue::Kind::Double);
  EXPECT_EQ(writes[0].value.number(), 42.0);
}

TEST_F(ElementActionTest, AWriteTheApplicationSilentlyChanges) {
  d.sim.setWriteAdjustment(d.field, "AXValue", [](const CFValue& v) { return CFValue(v.string() + " "); });
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue","string":"new")")), kUnverified);
  d.sim.setWriteAdjustment(slider, "AXValue", [](const CFValue& v) { return CFValue(std::min(v.number(), 10.0)); });
  EXPECT_EQ(act(on(kSlider, R"("kind":"ax_attribute","name":"AXValue","string":"10")")), kVerified);
  EXPECT_EQ(act(on(kSlider, R"("kind":"ax_attribute","name":"AXValue","string":"11")")), kUnverified);
  // A refused write is not verified either.
  d.sim.setWriteAnswers(d.field, "AXValue", {AXError::Failure});
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue","string":"again")")), kUnverified);
}

// An address field of a Safari window on another Space commits only while
// it has the focus: it is focused first, kept focused, and must still be
// the application's focused element afterwards.
TEST_F(ElementActionTest, AddressFieldKeepsTheFocus) {
  d.sim.setAttribute(d.app, "AXFocusedUIElement", d.sim.value(address));
  EXPECT_EQ(act(on(kAddress, R"("kind":"ax_attribute","name":"AXValue","string":"example.com")")), kVerified);
  auto writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].attribute, "AXFocused");
  EXPECT_EQ(writes[0].value, CFValue(true));
  EXPECT_EQ(writes[1].attribute, "AXValue");

  d.sim.setAttribute(d.app, "AXFocusedUIElement", d.sim.value(d.field));
  EXPECT_EQ(act(on(kAddress, R"("kind":"ax_attribute","name":"AXValue","string":"example.org")")), kUnverified);

  // Not focusable: nothing is written.
  d.sim.clearWrites();
  d.sim.setAttribute(address, "AXFocused", false, false);
  EXPECT_EQ(act(on(kAddress, R"("kind":"ax_attribute","name":"AXValue","string":"example.net")")), kUnverified);
  EXPECT_TRUE(d.sim.writes().empty());
}

TEST_F(ElementActionTest, CancelledFromInsideTheWrite) {
  d.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "AXUIElementSetAttributeValue" && call.attribute == "AXValue") d.registry->cancel(7);
  });
  EXPECT_EQ(act(on(kField, R"("kind":"ax_attribute","name":"AXValue","string":"new")"), 7), kCancelled);
  d.sim.setCallHook(nullptr);
  // The value went out; the field was not blurred afterwards.
  auto writes = d.sim.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].value, CFValue("new"));
}

// Switches the process to a German locale, which writes numbers with a
// decimal comma, for its lifetime. The locale is built by the test build.
class GermanLocale {
 public:
  GermanLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    setenv("LOCPATH", DESKPILOT_TEST_LOCALES, 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

class NumberParseTest : public ElementActionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NumberParseTest, TextsForANumberAttribute) {
  std::optional<GermanLocale> german;
  if (GetParam()) {
    german.emplace();
    ASSERT_TRUE(german->active()) << "the test locale de_DE.UTF-8 was not built under " DESKPILOT_TEST_LOCALES;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::strtod("4,5", nullptr), 4.5);
  }
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"42", 42.0},
      {" 7\t", 7.0},
      {"4.5", 4.5},
      {"-0.25", -0.25},
      {"+3", 3.0},
      {"1e3", 1000.0},
      {"0x10", 16.0},
      {"4 2", std::nullopt},
      {"4,5", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"\n7", std::nullopt},
      {"7\n", std::nullopt},
      {"\v7", std::nullopt},
      {std::string("7\0", 2), std::nullopt},
      {"seven", std::nullopt},
  };
  platform::Element element = d.sim.reference(slider);
  for (const auto& [text, expected] : cases) {
    auto value = settableValue(d.sim, element, "AXValue", text);
    if (!expected) {
      EXPECT_FALSE(value) << "'" << text << "'";
      continue;
    }
    ASSERT_TRUE(value) << "'" << text << "'";
    EXPECT_EQ(value->kind(), CFValue::Kind::Double) << text;
    EXPECT_EQ(value->number(), *expected) << text;
  }
  // Texts stay texts for editable text and for attributes without a number.
  EXPECT_EQ(settableValue(d.sim, d.sim.reference(numberField), "AXValue", "4,5"), CFValue("4,5"));
  EXPECT_EQ(settableValue(d.sim, element, "AXTitle", "4,5"), CFValue("4,5"));
  d.sim.setAttribute(slider, "AXDescription", "5");
  EXPECT_EQ(settableValue(d.sim, element, "AXDescription", "x"), CFValue("x"));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberParseTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "C"; });

TEST(ElementActionRequestTest, Decoding) {
  auto r = decode<ElementActionRequest>(
      R"({"observationId":"o","index":3,"kind":"ax_action","name":"AXPress","bool":null,"string":null,"x":1,)"
      R"("reservedChords":[{"flags":"meta","key":12,"character":"q"},{"flags":"","key":53,"character":null}]})");
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->reservedChords);
  ASSERT_EQ(r->reservedChords->size(), 2u);
  EXPECT_EQ((*r->reservedChords)[0].character, "q");
  EXPECT_FALSE((*r->reservedChords)[1].character);
  EXPECT_FALSE(r->boolValue);
  EXPECT_FALSE(r->string);
  EXPECT_FALSE(decode<ElementActionRequest>(R"({"observationId":"o","index":3,"kind":"ax_action","name":"AXPress",
      "reservedChords":null})")
                   ->reservedChords);
  for (
      const char* bad : {
          R"({"observationId":"o","index":3,"kind":"ax_action"})",
          R"({"observationId":"o","index":3.5,"kind":"ax_action","name":"AXPress"})",
          R"({"observationId":"o","index":3,"kind":"ax_action","name":"AXPress","bool":"yes"})",
          R"({"observationId":"o","index":3,"kind":"ax_action","name":"AXPress","reservedChords":[{"flags":"meta"}]})",
          R"({"observationId":"o","index":3,"kind":"ax_action","name":"AXPress","reservedChords":[{"flags":1,"key":2}]})",
      }) {
    EXPECT_FALSE(decode<ElementActionRequest>(std::string_view(bad))) << bad;
  }
}

}  // namespace
}  // namespace deskpilot
