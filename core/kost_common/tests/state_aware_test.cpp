#include <gtest/gtest.h>

#include <string>

#include "kost_common/config_parser.hpp"
#include "kost_common/network_migration.hpp"
#include "kost_common/state_aware_input.hpp"

namespace kost_common::config_parser {
namespace {

using common_request_ir::CommonRequestIR;
using common_request_ir::IrContainment;
using models::ContainmentBackend;
namespace op = state_aware_operation;

CommonRequestIR common_part() {
  CommonRequestIR ir;
  ir.contract_version = models::contract_v0_10_0_alpha;
  ir.strict_network_schema = true;
  ir.default_env_rules = true;
  return ir;
}

CommonRequestIR with_process(std::string command) {
  CommonRequestIR ir = common_part();
  ir.process = wire::Process{std::move(command), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  return ir;
}

TEST(StateAwareInputTest, ListsEveryOffendingFieldInOrder) {
  CommonRequestIR ir = common_part();
  ir.lifecycle.emplace();
  ir.wslc.emplace();
  ir.lxc.emplace();
  ir.process_container.emplace();
  ir.seatbelt.emplace();
  ir.fallback.emplace();
  ir.container_id = "c";
  ir.windows_sandbox.emplace();
  ir.test.emplace();
  ir.containment = IrContainment::process;
  ir.sandbox_id = "wsb:1";
  ir.phase = common_request_ir::IrPhase::start;
  const auto result = StateAwareInput::create(ir, op::Start{"wsb:1"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), KostError::config_parse("State-aware common input must not contain operation or "
                                                    "one-shot field(s): phase, sandboxId, containment, test, "
                                                    "windowsSandbox, containerId, fallback, seatbelt, "
                                                    "processContainer, lxc, wslc, lifecycle"));
}

TEST(StateAwareInputTest, ProvisionWithContainerIdAndSeatbelt) {
  CommonRequestIR ir = common_part();
  ir.seatbelt.emplace();
  ir.container_id = "c";
  const auto result = StateAwareInput::create(ir, op::ProvisionWindowsSandbox{});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "State-aware common input must not contain operation or one-shot field(s): containerId, seatbelt");
}

TEST(StateAwareInputTest, AcceptsOperationSectionsThatMayTravel) {
  CommonRequestIR ir = with_process("ls");
  ir.network.emplace();
  ir.telemetry.emplace();
  ir.ui.emplace();
  ir.filesystem.emplace();
  const auto result = StateAwareInput::create(ir, op::Exec{"wslc:abc"});
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->common().network.has_value());
  EXPECT_TRUE(std::holds_alternative<op::Exec>(result->operation()));
}

support::Result<state_aware_request::SarnRequest, KostError> normalize(CommonRequestIR ir,
                                                                       op::StateAwareOperation operation) {
  auto input = StateAwareInput::create(std::move(ir), std::move(operation));
  EXPECT_TRUE(input.has_value());
  Logger logger;
  return normalize_state_aware(std::move(*input), logger);
}

TEST(NormalizeStateAwareTest, OperationChoosesBackend) {
  struct Case {
    op::StateAwareOperation operation;
    ContainmentBackend backend;
  };
  const Case cases[] = {
      {op::ProvisionIsolationSession{}, ContainmentBackend::isolation_session},
      {op::ProvisionWindowsSandbox{}, ContainmentBackend::windows_sandbox},
      {op::ProvisionWslc{}, ContainmentBackend::wslc},
      {op::Start{"wsb:1"}, ContainmentBackend::windows_sandbox},
      {op::Stop{"iso:1"}, ContainmentBackend::isolation_session},
      {op::Deprovision{"wslc:x:y"}, ContainmentBackend::wslc},
      {op::Start{"abc"}, ContainmentBackend::seatbelt},
      {op::Stop{"lxc:1"}, ContainmentBackend::seatbelt},
      {op::Exec{"WSB:1"}, ContainmentBackend::seatbelt},
  };
  for (const auto& c : cases) {
    const bool exec = std::holds_alternative<op::Exec>(c.operation);
    const auto result = normalize(exec ? with_process("true") : common_part(), c.operation);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->request.backend, c.backend) << c.operation.index();
    EXPECT_EQ(result->operation.index(), c.operation.index());
  }
}

TEST(NormalizeStateAwareTest, ExecRequiresCommandOthersDoNot) {
  const auto empty = normalize(with_process(""), op::Exec{"wsb:1"});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message, "process.commandLine cannot be empty");

  const auto missing = normalize(common_part(), op::Exec{"wsb:1"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "'process' section is required");

  const auto stop = normalize(common_part(), op::Stop{"wsb:1"});
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->request.script, "");
}

TEST(NormalizeStateAwareTest, WslcExecAppliesHostListRuleEvenWithProxy) {
  CommonRequestIR ir = with_process("true");
  ir.contract_version = models::contract_v0_8_0_alpha;
  ir.strict_network_schema = true;
  auto& network = ir.network.emplace();
  network.proxy = wire::NetworkProxy{"http://proxy.corp:3128", std::nullopt, std::nullopt};
  network.defaultPolicy = models::NetworkPolicy::allow;
  network.blockedHosts = std::vector<std::string>{"b.example"};

  const auto exec = normalize(ir, op::Exec{"wslc:abc"});
  ASSERT_FALSE(exec.has_value());
  EXPECT_EQ(exec.error().message.substr(0, 42), "WSLc: per-host egress filtering (allowedHo");

  // Without exec the same request takes the proxy rule instead.
  const auto provision = normalize(ir, op::ProvisionWslc{});
  ASSERT_FALSE(provision.has_value());
  EXPECT_EQ(provision.error().message.substr(0, 50), "WSLc: network.proxy requires network.defaultPolicy");
}

TEST(NormalizeStateAwareTest, ExecWithoutKindRunsSeatbeltChecks) {
  CommonRequestIR ir = with_process("true");
  ir.wslc.emplace();
  // create() refuses wslc; the seatbelt back end would refuse it too.
  EXPECT_FALSE(StateAwareInput::create(ir, op::Exec{"abc"}).has_value());

  CommonRequestIR with_proxy = with_process("true");
  with_proxy.runtime_config = wire::RuntimeConfig{"http://proxy.corp:3128"};
  const auto seatbelt = normalize(with_proxy, op::Exec{"abc"});
  ASSERT_FALSE(seatbelt.has_value());
  EXPECT_EQ(seatbelt.error().message, "runtimeConfig.networkProxy must use localhost, 127.0.0.1, or [::1]");
  EXPECT_TRUE(normalize(with_proxy, op::Exec{"wslc:abc"}).has_value());
}

TEST(NormalizeStateAwareTest, NetworkPolicyPresenceFollowsOperation) {
  const auto stop = normalize(common_part(), op::Stop{"wsb:1"});
  ASSERT_TRUE(stop.has_value());
  EXPECT_FALSE(stop->request.policy.network_egress.has_value());
  EXPECT_FALSE(stop->request.policy.network_ingress.has_value());

  const auto provision = normalize(common_part(), op::ProvisionIsolationSession{});
  ASSERT_TRUE(provision.has_value());
  EXPECT_EQ(provision->request.policy.network_egress, models::NetworkEgressPolicy{});
  EXPECT_EQ(provision->request.policy.network_ingress, models::NetworkIngressPolicy{});

  CommonRequestIR with_network = with_process("true");
  with_network.network.emplace().ingress = wire::NetworkIngress{models::NetworkAction::allow, std::nullopt};
  const auto exec = normalize(with_network, op::Exec{"iso:1"});
  ASSERT_TRUE(exec.has_value());
  EXPECT_EQ(exec->request.policy.network_ingress->default_value, models::NetworkAction::allow);
}

TEST(NetworkMigrationTest, HintTable) {
  const std::string i1 =
      "IsolationSession requires network.egress.default, network.ingress.default, and network.ingress.hostLoopback "
      "all set to 'allow'; it does not support proxy configuration";
  const std::string i2 =
      "IsolationSession requires network.egress.default, network.ingress.default, and network.ingress.hostLoopback "
      "all set to 'allow'; it does not support network filtering";
  const std::string w1 = "move the proxy URL to top-level runtimeConfig.networkProxy on the exec phase";
  const std::string w2 =
      "set network.egress.default, network.ingress.default, and network.ingress.hostLoopback consistently to "
      "'allow' or 'deny'";
  const std::string wslc_hosts =
      "WSLc does not support hostname or destination filtering; use an all-'allow' or all-'deny' directional "
      "posture";
  const std::string cidr_hint = "use network.egress.allow/deny CIDR rules; hostnames cannot be losslessly converted";

  struct Case {
    const char* label;
    std::optional<std::string_view> path;
    std::optional<std::string> hint;
  };
  const Case cases[] = {
      {"IsolationSession provision", "network.proxy", i1},
      {"WSLC provision", "network.proxy", w1},
      {"one-shot", "network.proxy", "use runtimeConfig.networkProxy with a proxy URL"},
      {"IsolationSession provision", "network.allowedHosts", i2},
      {"WSLC provision", "network.allowedHosts", wslc_hosts},
      {"one-shot", "network.allowedHosts", cidr_hint},
      {"IsolationSession provision", "network.blockedHosts", i2},
      {"WSLC provision", "network.blockedHosts", wslc_hosts},
      {"exec", "network.blockedHosts", cidr_hint},
      {"IsolationSession provision", "network.defaultPolicy", i2},
      {"WSLC provision", "network.defaultPolicy", w2},
      {"one-shot", "network.defaultPolicy", "use network.egress.default ('allow' or 'deny')"},
      {"IsolationSession provision", "network.enforcementMode", i2},
      {"WSLC provision", "network.enforcementMode",
       "remove network.enforcementMode; WSLc selects its all-or-nothing network mechanism"},
      {"one-shot", "network.enforcementMode", "use directional network policy; enforcement is selected by the backend"},
      {"IsolationSession provision", "network.allowLocalNetwork", i2},
      {"WSLC provision", "network.allowLocalNetwork", w2},
      {"one-shot", "network.allowLocalNetwork", "use network.ingress.default and network.ingress.hostLoopback"},
      {"IsolationSession provision", "network",
       "set network.egress.default, network.ingress.default, and network.ingress.hostLoopback to 'allow'"},
      {"WSLC provision", "network", std::nullopt},
      {"one-shot", "network", std::nullopt},
      {"one-shot", "network.egress", std::nullopt},
      {"one-shot", "network.proxy.url", std::nullopt},
      {"one-shot", std::nullopt, std::nullopt},
      {"wslc provision", "network.proxy", "use runtimeConfig.networkProxy with a proxy URL"},  // labels are exact
  };
  for (const auto& c : cases) {
    EXPECT_EQ(development_network_migration(c.label, c.path), c.hint) << c.label << " " << c.path.value_or("-");
  }
}

}  // namespace
}  // namespace kost_common::config_parser
