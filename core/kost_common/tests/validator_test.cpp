#include "kost_common/validator.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kost_common::ExecutionRequest;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkEgressPolicy;
using kost_common::models::NetworkIngressPolicy;
using kost_common::models::NetworkPolicy;
using kost_common::models::NetworkRule;
using kost_common::validator::validate_common;
using kost_common::validator::validate_network_policy_support;

constexpr const char* kBuiltinNeedsFlag =
    "network.proxy.builtinTestServer is a testing-only feature and requires the --allow-testing-features flag. "
    "For production, point network.proxy at a real HTTP proxy via 'localhost' or 'url'.";

ExecutionRequest runnable() {
  ExecutionRequest request;
  request.script = "echo hi";
  return request;
}

void expect_refusal(const std::optional<kost_common::ScriptResponse>& response, const std::string& message) {
  ASSERT_TRUE(response.has_value()) << "expected: " << message;
  EXPECT_EQ(response->error, message);
  EXPECT_EQ(response->stderr_text, message);
  EXPECT_EQ(response->exit_code, -1);
  EXPECT_EQ(response->status, 0);
}

TEST(ValidateCommon, ChecksInOrderFirstFailureWins) {
  struct Case {
    const char* name;
    std::function<void(ExecutionRequest&)> edit;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"accepted", [](ExecutionRequest&) {}, nullptr},
      {"empty script wins over the test server",
       [](ExecutionRequest& r) {
         r.script.clear();
         r.policy.proxy.builtin_test_server = true;
       },
       "Script content must not be empty."},
      {"test server without the flag", [](ExecutionRequest& r) { r.policy.proxy.builtin_test_server = true; },
       kBuiltinNeedsFlag},
      {"test server with the flag",
       [](ExecutionRequest& r) {
         r.policy.proxy.builtin_test_server = true;
         r.allow_testing_features = true;
       },
       nullptr},
      {"enumerate paths outside processcontainer", [](ExecutionRequest& r) { r.policy.enumerate_paths = {"/tmp"}; },
       "processContainer.filesystem.enumeratePaths is supported only by the Windows ProcessContainer backend"},
      {"enumerate paths on processcontainer",
       [](ExecutionRequest& r) {
         r.policy.enumerate_paths = {"/tmp"};
         r.backend = kost_common::models::ContainmentBackend::processcontainer;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExecutionRequest request = runnable();
    c.edit(request);
    auto result = validate_common(request);
    if (c.message == nullptr) {
      EXPECT_FALSE(result.has_value()) << result->error;
    } else {
      expect_refusal(result, c.message);
    }
  }
}

// The refusal of the test server is a fixed 188-character text; checked on
// what the validator returns, so a change to the text shows even where this
// file's copy changed with it.
TEST(ValidateCommon, TheTestServerRefusalIsTheWhole188CharacterText) {
  ExecutionRequest request = runnable();
  request.policy.proxy.builtin_test_server = true;
  auto refused = validate_common(request);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error.size(), 188u) << refused->error;
  EXPECT_TRUE(refused->error.ends_with("via 'localhost' or 'url'.")) << refused->error;
}

NetworkRule any_rule() { return NetworkRule{}; }

TEST(ValidateNetworkPolicySupport, FeatureTableAndConflicts) {
  struct Case {
    const char* name;
    std::uint8_t supported;
    std::function<void(ExecutionRequest&)> edit;
    const char* message;
  };
  const auto egress = [](NetworkAction d) { return NetworkEgressPolicy{d, {}, {}}; };
  const auto ingress = [](NetworkAction d, NetworkAction loop) { return NetworkIngressPolicy{d, loop}; };
  const Case cases[] = {
      {"seatbelt: egress allow rules", 30,
       [&](ExecutionRequest& r) {
         r.policy.network_egress = egress(NetworkAction::deny);
         r.policy.network_egress->allow.push_back(any_rule());
       },
       "network.egress allow/deny rules are not supported by the selected backend"},
      {"seatbelt: egress deny rules", 30,
       [&](ExecutionRequest& r) {
         r.policy.network_egress = egress(NetworkAction::allow);
         r.policy.network_egress->deny.push_back(any_rule());
       },
       "network.egress allow/deny rules are not supported by the selected backend"},
      {"seatbelt: allowed proxy peer", 30, [](ExecutionRequest& r) { r.policy.allowed_proxy_peer = "peer"; },
       "processContainer.network.allowedProxyPeer is not supported by the selected backend"},
      {"seatbelt: defaults, loopback and runtime proxy pass", 30,
       [&](ExecutionRequest& r) {
         r.policy.network_egress = egress(NetworkAction::allow);
         r.policy.network_ingress = ingress(NetworkAction::allow, NetworkAction::allow);
         r.policy.network_fields_present = true;
         r.policy.runtime_network_proxy = true;
       },
       nullptr},
      {"none: egress deny under block passes", 0,
       [&](ExecutionRequest& r) { r.policy.network_egress = egress(NetworkAction::deny); }, nullptr},
      {"none: egress deny under allow conflicts", 0,
       [&](ExecutionRequest& r) {
         r.policy.network_egress = egress(NetworkAction::deny);
         r.policy.default_network_policy = NetworkPolicy::allow;
       },
       "network.egress.default='deny' conflicts with the legacy outbound policy"},
      {"none: egress allow", 0, [&](ExecutionRequest& r) { r.policy.network_egress = egress(NetworkAction::allow); },
       "network.egress.default is not supported by the selected backend"},
      {"none: egress deny with a proxy", 0,
       [&](ExecutionRequest& r) {
         r.policy.network_egress = egress(NetworkAction::deny);
         r.policy.proxy.builtin_test_server = true;
       },
       "network.egress.default is not supported by the selected backend"},
      {"none: ingress allow", 0,
       [&](ExecutionRequest& r) { r.policy.network_ingress = ingress(NetworkAction::allow, NetworkAction::deny); },
       "network.ingress.default is not supported by the selected backend"},
      {"none: ingress deny with local network", 0,
       [&](ExecutionRequest& r) {
         r.policy.network_ingress = ingress(NetworkAction::deny, NetworkAction::deny);
         r.policy.allow_local_network = true;
       },
       "network.ingress.default='deny' conflicts with the legacy inbound policy"},
      {"ingress default only: host loopback allow", kost_common::validator::kIngressDefault,
       [&](ExecutionRequest& r) { r.policy.network_ingress = ingress(NetworkAction::deny, NetworkAction::allow); },
       "network.ingress.hostLoopback is not supported by the selected backend"},
      {"ingress default only: loopback deny with local network", kost_common::validator::kIngressDefault,
       [&](ExecutionRequest& r) {
         r.policy.network_ingress = ingress(NetworkAction::deny, NetworkAction::deny);
         r.policy.allow_local_network = true;
       },
       "network.ingress.hostLoopback='deny' conflicts with the legacy inbound policy"},
      {"every back end: blocked without allowed under block", 63,
       [](ExecutionRequest& r) { r.policy.blocked_hosts = {"a.example"}; },
       "blockedHosts requires allowedHosts when network.defaultPolicy='block'"},
      {"every back end: allowed under allow", 63,
       [](ExecutionRequest& r) {
         r.policy.default_network_policy = NetworkPolicy::allow;
         r.policy.allowed_hosts = {"a.example"};
       },
       "allowedHosts requires network.defaultPolicy='block'"},
      {"runtime proxy unsupported", 30 & ~kost_common::validator::kRuntimeNetworkProxy,
       [](ExecutionRequest& r) { r.policy.runtime_network_proxy = true; },
       "runtimeConfig.networkProxy is not supported by the selected backend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExecutionRequest request = runnable();
    c.edit(request);
    auto result = validate_network_policy_support(request, c.supported);
    if (c.message == nullptr) {
      EXPECT_FALSE(result.has_value()) << result->error;
    } else {
      expect_refusal(result, c.message);
    }
  }
}

}  // namespace
