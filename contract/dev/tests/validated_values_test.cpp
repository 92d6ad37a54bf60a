// The checked values of the contract and the one-shot check after reading.

#include <gtest/gtest.h>

#include <string>

#include "contract/dev/one_shot.hpp"
#include "contract/dev/primitives.hpp"
#include "contract/dev/request.hpp"
#include "contract/dev/stable.hpp"
#include "read_helpers.hpp"

namespace contract_dev_test {
namespace {

using namespace sarn_config_contract::dev;

TEST(NonEmptyString, RefusesOnlyZeroBytes) {
  auto empty = primitives::NonEmptyString::create("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "string must not be empty");
  auto blank = primitives::NonEmptyString::create(" ");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->str(), " ");
}

TEST(NonEmptyVec, RefusesAnEmptyList) {
  auto empty = primitives::NonEmptyVec<int>::create({});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "array must not be empty");
  EXPECT_EQ(primitives::NonEmptyVec<int>::create({1, 2})->items().size(), 2u);
}

TEST(ProcessContainerCapability, CommaThenReservedNames) {
  const std::string comma(stable::kCapabilityCommaText);
  const std::string reserved(stable::kCapabilityReservedText);
  const struct {
    const char* name;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"internetClient,privateNetworkClientServer", comma},
      {"learningModeLogging,", comma},
      {",", comma},
      {"LEARNINGMODELOGGING", reserved},
      {"learningmodelogging", reserved},
      {"permissivelearningmode", reserved},
      {"PermissiveLearningMode", reserved},
      {"learningModeLoggingX", ""},
      {" learningModeLogging", ""},
      {"permissiveLearningMod", ""},
      {"", ""},
      {"internetClient", ""},
  };
  for (const auto& c : cases) {
    auto cap = stable::ProcessContainerCapability::create(c.name);
    if (c.refusal.empty()) {
      ASSERT_TRUE(cap) << c.name;
      EXPECT_EQ(cap->str(), c.name);
    } else {
      ASSERT_FALSE(cap) << c.name;
      EXPECT_EQ(cap.error(), c.refusal) << c.name;
    }
  }
  EXPECT_EQ(comma,
            "capability must not contain a comma; provide multiple capabilities as separate array entries, for "
            "example [\"internetClient\", \"privateNetworkClientServer\"]");
  EXPECT_EQ(reserved,
            "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or "
            "captureDenials instead");
}

class OneShotCheck : public testing::Test {
 protected:
  static std::string isolation(std::string_view network, std::string_view extra = {}) {
    std::string members = R"("containment":"isolation_session")";
    if (!network.empty()) members += std::string(",\"network\":") + std::string(network);
    if (!extra.empty()) members += "," + std::string(extra);
    return one_shot(members);
  }
  static support::Result<void, request::RequestParseError> check(const std::string& text) {
    auto r = support::json::read_document(text, one_shot::read_dev_one_shot_request);
    EXPECT_TRUE(r) << text << ": " << r.error().error.display();
    return request::validate_one_shot_request(*r);
  }
};

constexpr const char* kOpen = R"({"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";

TEST_F(OneShotCheck, IsolationSessionWithTheOpenPolicyPasses) {
  EXPECT_TRUE(check(isolation(kOpen)));
  EXPECT_TRUE(check(isolation(kOpen, R"("runtimeConfig":{})")));
}

TEST_F(OneShotCheck, IsolationSessionWithoutTheOpenPolicyFails) {
  const std::string refused[] = {
      isolation(""),
      isolation(R"({"egress":{"default":"allow"}})"),
      isolation(R"({"ingress":{"default":"allow","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{"default":"allow"},"ingress":{"default":"allow"}})"),
      isolation(R"({"egress":{"default":"allow"},"ingress":{"default":"deny","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{"default":"allow","allow":[]},"ingress":{"default":"allow","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{"default":"allow","deny":[{}]},"ingress":{"default":"allow","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{},"ingress":{"default":"allow","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{"default":"deny"},"ingress":{"default":"allow","hostLoopback":"allow"}})"),
      isolation(R"({"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"deny"}})"),
      isolation(R"({"egress":{"default":"allow"},"ingress":{"hostLoopback":"allow"}})"),
      isolation(kOpen, R"("runtimeConfig":{"networkProxy":"http://127.0.0.1:3128"})"),
  };
  for (const auto& text : refused) {
    auto result = check(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, "one-shot");
    EXPECT_EQ(result.error().display(),
              "Invalid one-shot request: IsolationSession requires an explicit network policy with "
              "network.egress.default=allow, network.ingress.default=allow, and "
              "network.ingress.hostLoopback=allow, without rules or runtimeConfig.networkProxy");
  }
}

TEST_F(OneShotCheck, OtherContainmentsPassUntouched) {
  EXPECT_TRUE(check(one_shot(R"("containment":"process","runtimeConfig":{"networkProxy":"x"})")));
  EXPECT_TRUE(check(one_shot()));
}

}  // namespace
}  // namespace contract_dev_test
