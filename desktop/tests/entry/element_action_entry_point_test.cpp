#include <gtest/gtest.h>

#include <string>

#include "field_desktop.hpp"

namespace deskpilot::testing {
namespace {

const std::string kMalformed = R"({"outcome":"failed","code":"internal","message":"Malformed element action"})";

TEST(ElementActionEntryPoint, VerifiedWriteAndRequestsThatDoNotDecode) {
  FieldDesktop desktop;
  EXPECT_EQ(take(dp_element_action(valueWrite("new").c_str(), 3)), R"({"outcome":"ok","valueVerified":true})");
  auto value = desktop.sim.copyAttributeValue(desktop.sim.reference(desktop.field), "AXValue");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, platform::CFValue("new"));

  for (const char* request : {
           "",
           "[]",
           R"({"observationId":"f","index":0,"kind":"ax_attribute"})",
           R"({"observationId":"f","index":"0","kind":"ax_attribute","name":"AXValue","string":"x"})",
           R"({"observationId":"f","index":0,"kind":"ax_action","name":"AXPress","reservedChords":[1]})",
       }) {
    EXPECT_EQ(take(dp_element_action(request, 3)), kMalformed) << request;
  }
  EXPECT_EQ(take(dp_element_action(nullptr, 3)), kMalformed);
  // Invalid UTF-8 is repaired, not refused.
  EXPECT_EQ(take(dp_element_action(valueWrite("caf\xC3").c_str(), 3)), R"({"outcome":"ok","valueVerified":true})");
  value = desktop.sim.copyAttributeValue(desktop.sim.reference(desktop.field), "AXValue");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, platform::CFValue("caf\xEF\xBF\xBD"));
}

// The request id is finished whatever the answer, so a cancellation made
// for it does not outlive the request.
TEST(ElementActionEntryPoint, FinishesTheRequestIdEvenWhenTheRequestDoesNotDecode) {
  FieldDesktop desktop;
  dp_cancel(5);
  EXPECT_EQ(take(dp_element_action("junk", 5)), kMalformed);
  EXPECT_EQ(take(dp_element_action(valueWrite("a").c_str(), 5)), R"({"outcome":"ok","valueVerified":true})");
  dp_cancel(5);
  EXPECT_EQ(take(dp_element_action(valueWrite("b").c_str(), 5)), R"({"outcome":"cancelled"})");
  EXPECT_EQ(take(dp_element_action(valueWrite("b").c_str(), 5)), R"({"outcome":"ok","valueVerified":true})");
}

}  // namespace
}  // namespace deskpilot::testing
