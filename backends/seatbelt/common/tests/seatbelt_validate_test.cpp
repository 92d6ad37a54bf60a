// Seatbelt admission checks and the dry run through the engine's runner.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kost_common/sandbox_runner.hpp"
#include "seatbelt_common/seatbelt_policy.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"

namespace {

using kost_common::models::ContainerPolicy;
using kost_common::models::ExecutionRequest;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkEgressPolicy;
using kost_common::models::NetworkEnforcementMode;
using kost_common::models::NetworkIngressPolicy;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;
using kost_common::models::ScriptResponse;
using kost_common::models::SeatbeltConfig;
using seatbelt_common::seatbelt_policy::validate_seatbelt_network_policy;
using seatbelt_common::seatbelt_runner::SeatbeltScriptRunner;

const std::string kFirewall =
    "Seatbelt: network.proxy cannot be combined with network.enforcementMode='firewall' or 'both'. macOS Seatbelt "
    "enforces network policy through the sandbox profile and has no packet-filter layer, so a firewall mode cannot "
    "be honored.";
const std::string kProxyUnderAllow =
    "Seatbelt: network.proxy cannot be combined with defaultPolicy='allow'. Outbound network is already "
    "unrestricted under 'allow', so the proxy would have no enforcement effect and any intent to route traffic "
    "through it would be silently ignored. Use defaultPolicy='block' with a loopback proxy (or "
    "'network.proxy.builtinTestServer: true') to actually enforce proxy-only egress.";
const std::string kRemoteProxy =
    "Seatbelt: a remote network.proxy (non-loopback host) cannot be combined with defaultPolicy='block'. Seatbelt "
    "cannot express reachability to a specific remote host, so the proxy would be unreachable and no outbound "
    "connection could succeed. Note that allowedHosts/blockedHosts are never forwarded to an external proxy, so it "
    "cannot enforce them on SARN's behalf. Use a loopback proxy (127.0.0.1, [::1], or localhost) or "
    "'network.proxy.builtinTestServer: true' (testing only, and the only form where SARN enforces the host lists) "
    "for port-scoped reachability under deny.";
const std::string kAllowedHosts =
    "Seatbelt: allowedHosts cannot be combined with defaultPolicy='block'. macOS Seatbelt has no per-host network "
    "filtering primitive, so the allowlist cannot be enforced and would degrade to allow-all outbound -- the "
    "inverse of the requested policy. Use 'network.proxy.builtinTestServer: true' (testing only) for SARN-enforced "
    "host filtering, remove allowedHosts to keep the deny, or remove allowedHosts and use defaultPolicy='allow' if "
    "unrestricted egress is intended.";
const std::string kBlockedHosts =
    "macOS Seatbelt does not support per-host network filtering. 'blockedHosts' cannot be enforced; remove it. To "
    "deny all network, use defaultPolicy: \"block\" without host lists.";
const std::string kHostLoopback =
    "macOS Seatbelt cannot enforce network.ingress.hostLoopback='allow' alongside network.ingress.default='deny': "
    "the inbound half of host loopback rides the same Seatbelt rule as the inbound default, so it cannot be "
    "granted while that default denies it. Set network.ingress.default='allow' as well, or set "
    "hostLoopback='deny'. Note that an omitted 'hostLoopback' is 'deny', not an inherit of 'default'.";
const std::string kGuiWithUiDisabled =
    "Seatbelt: seatbelt.guiAccess=true cannot be combined with ui.disable=true. The GUI grants (Mach IPC, "
    "mach-register, IOKit, pseudo-tty, per-user temp/cache writes) are only emitted when UI is enabled, so this "
    "combination would drop every GUI capability and deny WindowServer instead. Set 'ui.disable' to false to grant "
    "GUI access, or remove 'seatbelt.guiAccess'. Note that 'ui.disable' defaults to true, so an omitted 'ui' "
    "section conflicts too.";

void loopback_proxy(ContainerPolicy& p) { p.proxy.address = ProxyAddress{"127.0.0.1", std::nullopt, 3128}; }
void test_server(ContainerPolicy& p) {
  p.proxy.address = ProxyAddress{"127.0.0.1", std::nullopt, 0};
  p.proxy.builtin_test_server = true;
}

struct PolicyCase {
  const char* name;
  std::function<void(ContainerPolicy&)> setup;
  std::optional<std::string> refusal;
};

class SeatbeltNetworkPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(SeatbeltNetworkPolicy, FirstMatchingRuleDecides) {
  ContainerPolicy policy;
  GetParam().setup(policy);
  const auto checked = validate_seatbelt_network_policy(policy);
  if (!GetParam().refusal) {
    EXPECT_TRUE(checked.has_value()) << checked.error();
    return;
  }
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), *GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SeatbeltNetworkPolicy,
    testing::Values(PolicyCase{"defaults_accepted", [](ContainerPolicy&) {}, std::nullopt},
                    PolicyCase{"loopback_proxy_under_block", loopback_proxy, std::nullopt},
                    PolicyCase{"firewall_with_proxy_wins_over_allow",
                               [](ContainerPolicy& p) {
                                 loopback_proxy(p);
                                 p.network_enforcement_mode = NetworkEnforcementMode::firewall;
                                 p.default_network_policy = NetworkPolicy::allow;
                               },
                               kFirewall},
                    PolicyCase{"both_mode_with_test_server",
                               [](ContainerPolicy& p) {
                                 test_server(p);
                                 p.network_enforcement_mode = NetworkEnforcementMode::both;
                               },
                               kFirewall},
                    PolicyCase{
                        "firewall_without_proxy",
                        [](ContainerPolicy& p) { p.network_enforcement_mode = NetworkEnforcementMode::firewall; },
                        std::nullopt},
                    PolicyCase{"proxy_under_allow",
                               [](ContainerPolicy& p) {
                                 loopback_proxy(p);
                                 p.default_network_policy = NetworkPolicy::allow;
                               },
                               kProxyUnderAllow},
                    PolicyCase{"proxy_under_egress_allow_overrides_legacy_block",
                               [](ContainerPolicy& p) {
                                 loopback_proxy(p);
                                 p.network_egress = NetworkEgressPolicy{NetworkAction::allow, {}, {}};
                               },
                               kProxyUnderAllow},
                    PolicyCase{"remote_proxy_under_block",
                               [](ContainerPolicy& p) {
                                 p.proxy.address = ProxyAddress{"10.0.0.5", std::nullopt, 3128};
                               },
                               kRemoteProxy},
                    PolicyCase{"other_loopback_address_counts_as_remote",
                               [](ContainerPolicy& p) {
                                 p.proxy.address = ProxyAddress{"127.0.0.2", std::nullopt, 3128};
                               },
                               kRemoteProxy},
                    PolicyCase{"bracketed_ipv6_loopback_proxy",
                               [](ContainerPolicy& p) {
                                 p.proxy.address = ProxyAddress{"[::1]", std::nullopt, 3128};
                               },
                               std::nullopt},
                    PolicyCase{"allowed_hosts_under_block",
                               [](ContainerPolicy& p) { p.allowed_hosts = {"example.com"}; }, kAllowedHosts},
                    PolicyCase{"allowed_hosts_with_loopback_proxy",
                               [](ContainerPolicy& p) {
                                 loopback_proxy(p);
                                 p.allowed_hosts = {"example.com"};
                               },
                               kAllowedHosts},
                    PolicyCase{"allowed_hosts_with_test_server",
                               [](ContainerPolicy& p) {
                                 test_server(p);
                                 p.allowed_hosts = {"example.com"};
                               },
                               std::nullopt},
                    PolicyCase{"allowed_hosts_under_allow_left_to_common_checks",
                               [](ContainerPolicy& p) {
                                 p.default_network_policy = NetworkPolicy::allow;
                                 p.allowed_hosts = {"example.com"};
                               },
                               std::nullopt},
                    PolicyCase{"blocked_hosts_with_test_server",
                               [](ContainerPolicy& p) {
                                 test_server(p);
                                 p.blocked_hosts = {"bad.example"};
                               },
                               kBlockedHosts},
                    PolicyCase{"blocked_hosts_under_allow",
                               [](ContainerPolicy& p) {
                                 p.default_network_policy = NetworkPolicy::allow;
                                 p.blocked_hosts = {"bad.example"};
                               },
                               kBlockedHosts},
                    PolicyCase{"host_loopback_allow_under_ingress_deny",
                               [](ContainerPolicy& p) {
                                 p.network_ingress = NetworkIngressPolicy{NetworkAction::deny, NetworkAction::allow};
                               },
                               kHostLoopback},
                    PolicyCase{"host_loopback_allow_under_ingress_allow",
                               [](ContainerPolicy& p) {
                                 p.network_ingress = NetworkIngressPolicy{NetworkAction::allow, NetworkAction::allow};
                               },
                               std::nullopt}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

// A refusal of the Seatbelt back end: the message in error only.
void expect_refusal(const std::optional<ScriptResponse>& response, const std::string& message) {
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->error, message);
  EXPECT_EQ(response->stderr_text, "");
  EXPECT_EQ(response->stdout_text, "");
  EXPECT_EQ(response->extended_error, "");
  EXPECT_FALSE(response->output_metadata.has_value());
  EXPECT_EQ(response->exit_code, -1);
  EXPECT_EQ(response->status, 0);
}

ExecutionRequest acceptable() {
  ExecutionRequest request;
  request.script = "echo hi";
  return request;
}

TEST(SeatbeltValidate, RefusesUnsupportedNetworkFeaturesFirstWithTheCommonResponse) {
  ExecutionRequest request = acceptable();
  kost_common::models::NetworkRule rule;
  request.policy.network_egress = NetworkEgressPolicy{NetworkAction::deny, {rule}, {}};
  request.policy.blocked_hosts = {"bad.example"};  // rule 5 would refuse too
  SeatbeltScriptRunner backend;
  const auto refused = backend.validate(request);
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused,
            ScriptResponse::error_only("network.egress allow/deny rules are not supported by the selected backend"));

  request = acceptable();
  request.policy.allowed_proxy_peer = "peer";
  EXPECT_EQ(
      backend.validate(request),
      ScriptResponse::error_only("processContainer.network.allowedProxyPeer is not supported by the selected backend"));
}

TEST(SeatbeltValidate, AcceptsTheSupportedDirectionalFeatures) {
  ExecutionRequest request = acceptable();
  request.policy.network_egress = NetworkEgressPolicy{};
  request.policy.network_ingress = NetworkIngressPolicy{NetworkAction::allow, NetworkAction::allow};
  request.policy.runtime_network_proxy = true;
  request.policy.network_fields_present = true;
  loopback_proxy(request.policy);
  EXPECT_EQ(SeatbeltScriptRunner{}.validate(request), std::nullopt);
}

TEST(SeatbeltValidate, NetworkPolicyRefusalBeforeTheGuiCheck) {
  ExecutionRequest request = acceptable();
  request.policy.blocked_hosts = {"bad.example"};
  request.policy.allowed_hosts = {"good.example"};  // keeps the common host-list check quiet
  test_server(request.policy);
  SeatbeltConfig seatbelt;
  seatbelt.guiAccess = true;
  request.seatbelt = seatbelt;
  expect_refusal(SeatbeltScriptRunner{}.validate(request), kBlockedHosts);
}

TEST(SeatbeltValidate, GuiAccessNeedsAnEnabledUi) {
  ExecutionRequest request = acceptable();
  SeatbeltConfig seatbelt;
  seatbelt.guiAccess = true;
  request.seatbelt = seatbelt;
  // The ui section omitted: disable defaults to true.
  expect_refusal(SeatbeltScriptRunner{}.validate(request), kGuiWithUiDisabled);

  request.policy.ui.disable = false;
  EXPECT_EQ(SeatbeltScriptRunner{}.validate(request), std::nullopt);
}

TEST(SeatbeltValidate, RefusesANulByteThatWouldCutTheProfileShort) {
  struct Case {
    std::vector<std::string> lookups;
    std::optional<std::string> override_text;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"com.example.a", std::string("com.example.b\0x", 15)},
       std::nullopt,
       "Seatbelt: seatbelt.extraMachLookups[1] contains a NUL byte"},
      {{}, std::string("(version 1)\0(allow default)", 27), "Seatbelt: seatbelt.profileOverride contains a NUL byte"},
      {{"com.example.a"}, "(version 1)\n(allow default)\n", nullptr},
  };
  for (const Case& c : cases) {
    ExecutionRequest request = acceptable();
    SeatbeltConfig seatbelt;
    seatbelt.extraMachLookups = c.lookups;
    seatbelt.profileOverride = c.override_text;
    request.seatbelt = seatbelt;
    if (c.refusal == nullptr) {
      EXPECT_EQ(SeatbeltScriptRunner{}.validate(request), std::nullopt);
    } else {
      expect_refusal(SeatbeltScriptRunner{}.validate(request), c.refusal);
    }
  }
}

using SeatbeltRunner = kost_common::sandbox_process::Runner<SeatbeltScriptRunner>;

TEST(SeatbeltDryRun, AcceptableRequestGivesAnEmptySuccess) {
  ExecutionRequest request = acceptable();
  request.dry_run = true;
  kost_common::Logger logger;
  SeatbeltRunner runner;
  EXPECT_EQ(runner.run(request, logger), ScriptResponse{});
  EXPECT_EQ(logger.captured(), "");  // nothing started, no profile logged
}

TEST(SeatbeltDryRun, RefusalsComeBackUnchangedInCheckOrder) {
  kost_common::Logger logger;
  SeatbeltRunner runner;

  ExecutionRequest request = acceptable();
  request.dry_run = true;
  request.policy.blocked_hosts = {"bad.example"};
  request.policy.allowed_hosts = {"good.example"};
  test_server(request.policy);
  request.allow_testing_features = true;
  const ScriptResponse blocked = runner.run(request, logger);
  expect_refusal(blocked, kBlockedHosts);

  // The common checks run before the back end's.
  request.script.clear();
  EXPECT_EQ(runner.run(request, logger), ScriptResponse::error_only("Script content must not be empty."));

  request = acceptable();
  request.dry_run = true;
  test_server(request.policy);
  const ScriptResponse untested = runner.run(request, logger);
  EXPECT_TRUE(untested.error.starts_with("network.proxy.builtinTestServer is a testing-only feature"))
      << untested.error;
  EXPECT_EQ(untested.exit_code, -1);
}

}  // namespace
