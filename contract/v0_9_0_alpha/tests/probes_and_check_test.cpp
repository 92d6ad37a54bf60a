// The phase and containment probes of this family and its one-shot check.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "contract/v0_9_0_alpha/request.hpp"
#include "contract/v0_9_0_alpha/state_aware/phase.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/containment.hpp"
#include "read_cases.hpp"

namespace contract_v0_9_test {
namespace {

namespace v0_9 = sarn_config_contract::published::v0_9_0_alpha;
namespace containment = v0_9::state_aware::provision::containment;
namespace phase = v0_9::state_aware::phase;

TEST(V0_9ContainmentProbe, KnowsIsolationSessionAndWslcOnly) {
  EXPECT_EQ(containment::probe_containment(R"({"containment":"isolation_session","network":5})"),
            containment::ProvisionContainment::IsolationSession);
  EXPECT_EQ(containment::probe_containment(R"(["wslc"])"), containment::ProvisionContainment::Wslc);
  // A Windows Sandbox is provisioned from 0.10.0-alpha on; a process
  // container is a one-shot containment only.
  for (const char* text : {"windows_sandbox", "processcontainer", "WSLC", ""}) {
    auto probed = containment::probe_containment(R"({"containment":")" + std::string(text) + "\"}");
    ASSERT_FALSE(probed) << text;
    ASSERT_TRUE(std::holds_alternative<containment::UnrecognisedContainment>(probed.error())) << text;
    EXPECT_EQ(std::get<containment::UnrecognisedContainment>(probed.error()).text, text);
  }
  const std::pair<const char*, const char*> failures[] = {
      {R"({"phase":"provision"})", "missing field `containment` at line 1 column 21"},
      {"[]", "invalid length 0, expected struct ContainmentProbe with 1 element at line 1 column 2"},
      {R"({"containment":null})", "invalid type: null, expected a string at line 1 column 19"},
  };
  for (const auto& [text, display] : failures) {
    auto probed = containment::probe_containment(text);
    ASSERT_FALSE(probed) << text;
    ASSERT_TRUE(std::holds_alternative<support::json::Error>(probed.error())) << text;
    EXPECT_EQ(std::get<support::json::Error>(probed.error()).display(), display);
  }
}

// This family's probes skip values as deep as the version probe does, so a
// request it let through reaches the family's reader, which words the
// refusal itself.
TEST(V0_9Probes, SkipAsDeepAsTheVersionProbe) {
  const auto nested = [](std::size_t arrays, const std::string& member) {
    return "{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "," + member + "}";
  };
  // The root object and 127 arrays: 128 levels.
  auto phase_deep = phase::probe_phase(nested(127, R"("phase":"stop")"));
  ASSERT_TRUE(phase_deep);
  EXPECT_EQ(*phase_deep, std::optional(phase::RequestPhase::Stop));
  EXPECT_EQ(containment::probe_containment(nested(127, R"("containment":"wslc")")),
            containment::ProvisionContainment::Wslc);

  auto phase_too_deep = phase::probe_phase(nested(128, R"("phase":"stop")"));
  ASSERT_FALSE(phase_too_deep);
  EXPECT_EQ(std::get<support::json::Error>(phase_too_deep.error()).display(),
            "recursion limit exceeded at line 1 column 133");
  auto containment_too_deep = containment::probe_containment(nested(128, R"("containment":"wslc")"));
  ASSERT_FALSE(containment_too_deep);
  EXPECT_EQ(std::get<support::json::Error>(containment_too_deep.error()).display(),
            "recursion limit exceeded at line 1 column 133");
}

// Requests of containment isolation_session must state the open network in
// full; every other request passes whatever its network says.
TEST(V0_9OneShotCheck, IsolationSessionNeedsTheOpenNetworkStatedInFull) {
  const std::string head = R"({"version":"0.9.0-alpha","process":{"commandLine":"x"})";
  const std::string open =
      R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";
  const std::pair<std::string, bool> cases[] = {
      {head + R"(,"containment":"isolation_session",)" + open + "}", true},
      {head + R"(,"containment":"isolation_session","runtimeConfig":{},)" + open + "}", true},
      {head + R"(,"containment":"isolation_session"})", false},
      {head + R"(,"containment":"isolation_session","network":{"egress":{"default":"allow","allow":[]},)"
              R"("ingress":{"default":"allow","hostLoopback":"allow"}}})",
       false},
      {head + R"(,"containment":"isolation_session","runtimeConfig":{"networkProxy":""},)" + open + "}", false},
      {head + R"(,"containment":"isolation_session","network":{"egress":{"default":"allow"},)"
              R"("ingress":{"default":"allow","hostLoopback":"deny"}}})",
       false},
      {head + R"(,"network":{"egress":{"default":"deny","allow":[{}]}}})", true},
      {head + R"(,"containment":"wslc","runtimeConfig":{"networkProxy":"p"}})", true},
  };
  for (const auto& [text, passes] : cases) {
    auto request = support::json::read_document(text, v0_9::one_shot::read_v0_9_one_shot_request);
    ASSERT_TRUE(request) << text << ": " << request.error().error.display();
    auto checked = v0_9::request::validate_one_shot_request(*request);
    EXPECT_EQ(checked.has_value(), passes) << text;
    if (!checked) {
      EXPECT_EQ(checked.error().display(),
                "Invalid one-shot request: IsolationSession requires an explicit network policy with "
                "network.egress.default=allow, network.ingress.default=allow, and network.ingress.hostLoopback=allow, "
                "without rules or runtimeConfig.networkProxy");
    }
  }
}

}  // namespace
}  // namespace contract_v0_9_test
