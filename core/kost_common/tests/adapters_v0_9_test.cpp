// The 0.9.0-alpha adapters: a read request of this family in the
// version-neutral forms.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "adapter_test_helpers.hpp"
#include "kost_common/config_contract_adapters/v0_9/one_shot.hpp"
#include "kost_common/config_contract_adapters/v0_9/request.hpp"
#include "kost_common/config_contract_adapters/v0_9/state_aware.hpp"

namespace {

namespace adapters = kost_common::config_contract_adapters::v0_9;
namespace contract = sarn_config_contract::published::v0_9_0_alpha;
namespace op = kost_common::state_aware_operation;
using adapter_test::read;
using kost_common::StateAwareInput;
using kost_common::common_request_ir::CommonRequestIR;
using kost_common::common_request_ir::IrContainment;
using kost_common::models::NetworkAction;

constexpr auto kVersion = kost_common::models::contract_v0_9_0_alpha;

CommonRequestIR one_shot(const std::string& body) {
  const std::string text = R"({"version":"0.9.0-alpha","process":{"commandLine":"echo hi"})" + body + "}";
  auto adapted = adapters::adapt_request(
      std::make_unique<contract::one_shot::Request>(read(text, contract::one_shot::read_v0_9_one_shot_request)));
  EXPECT_TRUE(adapted) << text;
  return std::get<CommonRequestIR>(std::move(*adapted));
}

template <class Root>
StateAwareInput lifecycle(const std::string& text, Root root) {
  return adapter_test::adapt(adapters::adapt_request, adapters::ContractRequest(read(text, root)));
}

template <class Root>
StateAwareInput provision(const std::string& text, Root root) {
  return adapter_test::adapt(adapters::adapt_request, adapters::ProvisionRequest(read(text, root)));
}

TEST(V0_9OneShotAdapter, SmallestRequestFillsOnlyTheProcessAndTheFixedValues) {
  const CommonRequestIR ir = one_shot("");
  EXPECT_EQ(ir.contract_version, kVersion);
  EXPECT_EQ(ir.phase, kost_common::common_request_ir::IrPhase::one_shot);
  EXPECT_TRUE(ir.strict_network_schema);
  EXPECT_TRUE(ir.default_env_rules);
  ASSERT_TRUE(ir.process);
  EXPECT_EQ(ir.process->commandLine, "echo hi");
  EXPECT_FALSE(ir.process->cwd || ir.process->env || ir.process->timeout || ir.process->inheritDefaultEnv);
  EXPECT_FALSE(ir.containment || ir.schema || ir.comment || ir.container_id || ir.sandbox_id);
  EXPECT_FALSE(ir.filesystem || ir.network || ir.runtime_config || ir.process_container || ir.lxc || ir.seatbelt ||
               ir.wslc || ir.windows_sandbox || ir.hyperlight || ir.test || ir.lifecycle || ir.fallback || ir.ui ||
               ir.telemetry);
}

TEST(V0_9OneShotAdapter, ContainmentByName) {
  const std::pair<const char*, IrContainment> cases[] = {
      {"process", IrContainment::process},
      {"processcontainer", IrContainment::processcontainer},
      {"appcontainer", IrContainment::processcontainer},
      {"lxc", IrContainment::lxc},
      {"bubblewrap", IrContainment::bubblewrap},
      {"seatbelt", IrContainment::seatbelt},
      {"macos_sandbox", IrContainment::seatbelt},
      {"isolation_session", IrContainment::isolation_session},
      {"wslc", IrContainment::wslc},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(one_shot(R"(,"containment":")" + std::string(name) + "\"").containment, expected) << name;
  }
}

TEST(V0_9OneShotAdapter, SectionsMoveAsRead) {
  const CommonRequestIR ir = one_shot(
      R"(,"_comment":null,"$schema":"s","containerId":"c","processContainer":{"capabilities":[],)"
      R"("ui":{"isolation":"container"},"network":{"allowedProxyPeer":"peer"}},"seatbelt":{"nestedPty":false},)"
      R"("wslc":{"memoryMb":8589934592,"portMappings":[[8080,80],[53,53,"tcp"]]},"network":{},)"
      R"("runtimeConfig":{"networkProxy":"http://127.0.0.1:3128"},"ui":{"clipboard":"all"},"telemetry":{},)"
      R"("lifecycle":{"preservePolicy":true},"filesystem":{"deniedPaths":["/d"]},"lxc":["debian","12"])");
  ASSERT_TRUE(ir.comment);
  EXPECT_TRUE(ir.comment->is_null());  // a present null, not an absent comment
  EXPECT_EQ(ir.schema, "s");
  EXPECT_EQ(ir.container_id, "c");
  ASSERT_TRUE(ir.process_container && ir.process_container->capabilities);
  EXPECT_TRUE(ir.process_container->capabilities->empty());
  EXPECT_EQ(ir.process_container->ui->isolation, kost_common::wire::ProcessContainerUiIsolation::container);
  EXPECT_EQ(ir.process_container->network->allowedProxyPeer, "peer");
  EXPECT_EQ(ir.seatbelt->nestedPty, false);
  EXPECT_FALSE(ir.seatbelt->launchMethod);
  ASSERT_TRUE(ir.wslc && ir.wslc->portMappings);
  EXPECT_EQ(ir.wslc->memoryMb, 8589934592u);
  EXPECT_FALSE(ir.wslc->provision);
  const auto& mappings = *ir.wslc->portMappings;
  ASSERT_EQ(mappings.size(), 2u);
  EXPECT_EQ(mappings[0].windowsPort, 8080);
  EXPECT_EQ(mappings[0].containerPort, 80);
  EXPECT_FALSE(mappings[0].protocol);  // a mapping without a protocol stays without one
  EXPECT_EQ(mappings[1].protocol, kost_common::wire::TransportProtocol::tcp);
  ASSERT_TRUE(ir.network);
  EXPECT_FALSE(ir.network->egress || ir.network->ingress || ir.network->proxy || ir.network->allowedHosts);
  EXPECT_EQ(ir.runtime_config->networkProxy, "http://127.0.0.1:3128");
  EXPECT_EQ(ir.ui->clipboard, kost_common::models::ClipboardPolicy::all);
  ASSERT_TRUE(ir.telemetry);
  EXPECT_FALSE(ir.telemetry->enabled);
  EXPECT_FALSE(ir.lifecycle->destroyOnExit);
  EXPECT_EQ(ir.lifecycle->preservePolicy, true);
  EXPECT_EQ(ir.filesystem->deniedPaths, std::vector<std::string>{"/d"});
  EXPECT_EQ(ir.lxc->release, "12");
  EXPECT_FALSE(one_shot(R"(,"processContainer":{})").process_container->capabilities);
}

TEST(V0_9LifecycleAdapters, IdOnlyRequestsCarryTheirIdInTheOperation) {
  StateAwareInput start =
      lifecycle(R"({"version":"0.9.0-alpha","phase":"start","sandboxId":"iso:\u0001 x","telemetry":{"enabled":false}})",
                contract::state_aware::start::read_v0_9_start_request);
  ASSERT_TRUE(std::holds_alternative<op::Start>(start.operation()));
  EXPECT_EQ(std::get<op::Start>(start.operation()).sandbox_id, "iso:\x01 x");
  adapter_test::expect_only_shared_sections(start.common(), kVersion);
  EXPECT_EQ(start.common().telemetry->enabled, false);
  EXPECT_FALSE(start.common().process || start.common().network || start.common().filesystem ||
               start.common().runtime_config || start.common().schema || start.common().comment);

  StateAwareInput stop = lifecycle(R"({"version":"0.9.0-alpha","phase":"stop","sandboxId":"s","$schema":"x"})",
                                   contract::state_aware::stop::read_v0_9_stop_request);
  EXPECT_EQ(std::get<op::Stop>(stop.operation()).sandbox_id, "s");
  EXPECT_EQ(stop.common().schema, "x");

  StateAwareInput gone = lifecycle(R"({"version":"0.9.0-alpha","phase":"deprovision","sandboxId":"d"})",
                                   contract::state_aware::deprovision::read_v0_9_deprovision_request);
  EXPECT_EQ(std::get<op::Deprovision>(gone.operation()).sandbox_id, "d");
  adapter_test::expect_only_shared_sections(gone.common(), kVersion);
}

TEST(V0_9LifecycleAdapters, ExecKeepsProcessNetworkAndRuntimeConfig) {
  const auto exec = [](const std::string& body) {
    return lifecycle(
        R"({"version":"0.9.0-alpha","phase":"exec","sandboxId":"w:1","process":{"commandLine":"ls"})" + body + "}",
        contract::state_aware::exec::read_v0_9_exec_request);
  };
  StateAwareInput plain = exec("");
  EXPECT_EQ(std::get<op::Exec>(plain.operation()).sandbox_id, "w:1");
  EXPECT_EQ(plain.common().process->commandLine, "ls");
  EXPECT_FALSE(plain.common().network || plain.common().runtime_config);
  adapter_test::expect_only_shared_sections(plain.common(), kVersion);

  StateAwareInput empty = exec(R"(,"network":{},"runtimeConfig":{})");
  ASSERT_TRUE(empty.common().network && empty.common().runtime_config);
  EXPECT_FALSE(empty.common().network->egress || empty.common().network->ingress);
  EXPECT_FALSE(empty.common().runtime_config->networkProxy);
}

TEST(V0_9LifecycleAdapters, IsolationSessionAlwaysGetsTheFixedOpenNetwork) {
  const std::string head =
      R"({"version":"0.9.0-alpha","phase":"provision","containment":"isolation_session",)"
      R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";
  const auto isolation = [&](const std::string& body) {
    return provision(
        head + body + "}",
        contract::state_aware::provision::isolation_session::read_v0_9_isolation_session_provision_request);
  };
  StateAwareInput none = isolation("");
  StateAwareInput empty = isolation(R"(,"isolationSession":{})");
  StateAwareInput bare = isolation(R"(,"isolationSession":{"provision":{}})");
  StateAwareInput app = isolation(R"(,"isolationSession":{"provision":{"appId":"com.example"}})");
  for (const StateAwareInput* input : {&none, &empty, &bare, &app}) {
    adapter_test::expect_fixed_open_network(input->common().network);
    EXPECT_FALSE(input->common().process || input->common().filesystem || input->common().runtime_config);
    adapter_test::expect_only_shared_sections(input->common(), kVersion);
  }
  // No provision section, and an empty one, are told apart.
  EXPECT_FALSE(std::get<op::ProvisionIsolationSession>(none.operation()).provision);
  EXPECT_FALSE(std::get<op::ProvisionIsolationSession>(empty.operation()).provision);
  const auto& without_app = std::get<op::ProvisionIsolationSession>(bare.operation()).provision;
  ASSERT_TRUE(without_app);
  EXPECT_FALSE(without_app->appId);
  EXPECT_EQ(std::get<op::ProvisionIsolationSession>(app.operation()).provision->appId, "com.example");
}

TEST(V0_9LifecycleAdapters, WslcProvisionSplitsImageFromTheCommonPart) {
  namespace wslc = contract::state_aware::provision::wslc;
  StateAwareInput input = provision(
      R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc","wslc":{"provision":{"image":"alpine"}},)"
      R"("filesystem":{"readonlyPaths":["/r"]},"network":{"egress":{"default":"deny"}},"telemetry":{}})",
      wslc::read_v0_9_wslc_provision_request);
  const auto& phase = std::get<op::ProvisionWslc>(input.operation()).provision;
  ASSERT_TRUE(phase);
  EXPECT_EQ(phase->image, "alpine");
  EXPECT_FALSE(phase->imageTarPath);
  EXPECT_EQ(input.common().filesystem->readonlyPaths, std::vector<std::string>{"/r"});
  EXPECT_EQ(input.common().network->egress->default_value, NetworkAction::deny);
  EXPECT_TRUE(input.common().telemetry);
  adapter_test::expect_only_shared_sections(input.common(), kVersion);

  StateAwareInput bare = provision(R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc","wslc":{}})",
                                   wslc::read_v0_9_wslc_provision_request);
  EXPECT_FALSE(std::get<op::ProvisionWslc>(bare.operation()).provision);
  EXPECT_FALSE(bare.common().network || bare.common().filesystem);
}

}  // namespace
