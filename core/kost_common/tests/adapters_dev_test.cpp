#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "adapter_test_helpers.hpp"
#include "kost_common/config_contract_adapters/dev/one_shot.hpp"
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/config_contract_adapters/dev/state_aware.hpp"

namespace {

namespace adapters = kost_common::config_contract_adapters::dev;
namespace contract = sarn_config_contract::dev;
namespace op = kost_common::state_aware_operation;
using kost_common::StateAwareInput;
using kost_common::common_request_ir::CommonRequestIR;
using kost_common::common_request_ir::IrContainment;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkProtocol;

using adapter_test::read;

CommonRequestIR one_shot(const std::string& body) {
  const std::string text = R"({"version":"0.10.0-alpha","process":{"commandLine":"echo hi"})" + body + "}";
  return adapters::one_shot::into_common_request_ir(read(text, contract::one_shot::read_dev_one_shot_request));
}

StateAwareInput adapt(adapters::ContractRequest request) {
  return adapter_test::adapt(adapters::adapt_request, std::move(request));
}

void expect_only_shared_sections(const CommonRequestIR& common) {
  adapter_test::expect_only_shared_sections(common, kost_common::models::contract_v0_10_0_alpha);
}

TEST(OneShotAdapter, FixedValuesWhateverTheRequestHolds) {
  const CommonRequestIR ir = one_shot(R"(,"$schema":"s","_comment":[1,{"a":null}],"containerId":"c1")");
  EXPECT_EQ(ir.contract_version, kost_common::models::contract_v0_10_0_alpha);
  EXPECT_EQ(ir.phase, kost_common::common_request_ir::IrPhase::one_shot);
  EXPECT_FALSE(ir.sandbox_id);
  EXPECT_TRUE(ir.strict_network_schema);
  EXPECT_TRUE(ir.default_env_rules);
  EXPECT_EQ(ir.schema, "s");
  ASSERT_TRUE(ir.comment);
  EXPECT_EQ(ir.container_id, "c1");
  ASSERT_TRUE(ir.process);
  EXPECT_EQ(ir.process->commandLine, "echo hi");
  EXPECT_FALSE(ir.process->timeout);
}

TEST(OneShotAdapter, ContainmentByName) {
  const std::pair<const char*, std::optional<IrContainment>> cases[] = {
      {"", std::nullopt},
      {R"(,"containment":"appcontainer")", IrContainment::processcontainer},
      {R"(,"containment":"processcontainer")", IrContainment::processcontainer},
      {R"(,"containment":"macos_sandbox")", IrContainment::seatbelt},
      {R"(,"containment":"seatbelt")", IrContainment::seatbelt},
      {R"(,"containment":"isolation_session")", IrContainment::isolation_session},
      {R"(,"containment":"windows_sandbox")", IrContainment::windows_sandbox},
      {R"(,"containment":"bubblewrap")", IrContainment::bubblewrap},
      {R"(,"containment":"wslc")", IrContainment::wslc},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(one_shot(body).containment, expected) << body;
  }
}

TEST(OneShotAdapter, NetworkListsKeepAbsentApartFromEmpty) {
  const CommonRequestIR empty = one_shot(R"(,"network":{"egress":{"allow":[]}})");
  ASSERT_TRUE(empty.network && empty.network->egress);
  ASSERT_TRUE(empty.network->egress->allow);
  EXPECT_TRUE(empty.network->egress->allow->empty());
  EXPECT_FALSE(empty.network->egress->deny);
  EXPECT_FALSE(empty.network->egress->default_value);
  EXPECT_FALSE(empty.network->ingress);
  EXPECT_FALSE(empty.network->defaultPolicy || empty.network->allowedHosts || empty.network->proxy);

  const CommonRequestIR absent = one_shot(R"(,"network":{"egress":{"default":"deny"}})");
  ASSERT_TRUE(absent.network && absent.network->egress);
  EXPECT_FALSE(absent.network->egress->allow);
  EXPECT_EQ(absent.network->egress->default_value, NetworkAction::deny);

  EXPECT_FALSE(one_shot("").network);
}

TEST(OneShotAdapter, RulesAndPortsConvertInOrder) {
  const CommonRequestIR ir = one_shot(
      R"(,"network":{"egress":{"default":"deny","deny":[{"to":[{"cidr":"10.0.0.0/8","except":["10.1.0.0/16"]},)"
      R"({"cidr":"not parsed here"}],"ports":[{"endPort":8080},{"port":53,"protocol":"udp"}]}]},)"
      R"("ingress":{"hostLoopback":"allow"}})");
  ASSERT_TRUE(ir.network && ir.network->egress && ir.network->egress->deny);
  const auto& rule = ir.network->egress->deny->at(0);
  ASSERT_TRUE(rule.to && rule.ports);
  ASSERT_EQ(rule.to->size(), 2u);
  EXPECT_EQ(rule.to->at(0).cidr, "10.0.0.0/8");
  EXPECT_EQ(rule.to->at(0).except, std::vector<std::string>{"10.1.0.0/16"});
  EXPECT_EQ(rule.to->at(1).cidr, "not parsed here");
  EXPECT_FALSE(rule.to->at(1).except);
  ASSERT_EQ(rule.ports->size(), 2u);
  EXPECT_FALSE(rule.ports->at(0).port);
  EXPECT_EQ(rule.ports->at(0).endPort, 8080);
  EXPECT_FALSE(rule.ports->at(0).protocol);
  EXPECT_EQ(rule.ports->at(1).port, 53);
  EXPECT_EQ(rule.ports->at(1).protocol, NetworkProtocol::udp);
  ASSERT_TRUE(ir.network->ingress);
  EXPECT_FALSE(ir.network->ingress->default_value);
  EXPECT_EQ(ir.network->ingress->hostLoopback, NetworkAction::allow);
}

TEST(OneShotAdapter, SectionsKeepTheirThreeStates) {
  EXPECT_FALSE(one_shot("").hyperlight);
  const CommonRequestIR empty =
      one_shot(R"(,"hyperlight":{},"runtimeConfig":{},"test":{},"telemetry":{},"lifecycle":{})");
  ASSERT_TRUE(empty.hyperlight);
  EXPECT_FALSE(empty.hyperlight->runtime);
  ASSERT_TRUE(empty.runtime_config && empty.test && empty.telemetry && empty.lifecycle);
  EXPECT_FALSE(empty.runtime_config->networkProxy || empty.test->message || empty.telemetry->enabled);
  const CommonRequestIR full = one_shot(R"(,"hyperlight":{"runtime":"python-shell"},"telemetry":{"enabled":false})");
  EXPECT_EQ(full.hyperlight->runtime, kost_common::models::HyperlightRuntime::python_shell);
  EXPECT_EQ(full.telemetry->enabled, false);
}

TEST(OneShotAdapter, RecordsMoveFieldByField) {
  const CommonRequestIR ir =
      one_shot(R"(,"appContainer":{"capabilities":["internetClient"],"captureDenials":{"mode":"allow"},)"
               R"("ui":{"isolation":"handles","systemSettings":"read"},"filesystem":{"enumeratePaths":["/a"]},)"
               R"("network":{"allowedProxyPeer":"peer"}},"macos_sandbox":{"guiAccess":true,"extraMachLookups":["x"]},)"
               R"("wslc":{"portMappings":[[8080,80]]},"windowsSandbox":{"idleTimeoutMs":5,"idleTimeout":6},)"
               R"("ui":{"clipboard":"write"},"fallback":{"allowDaclMutation":false},"lxc":["ubuntu","jammy"])");
  ASSERT_TRUE(ir.process_container);
  EXPECT_EQ(ir.process_container->capabilities, std::vector<std::string>{"internetClient"});
  EXPECT_EQ(ir.process_container->captureDenials->mode, kost_common::models::CaptureDenialsMode::allow);
  EXPECT_EQ(ir.process_container->ui->isolation, kost_common::wire::ProcessContainerUiIsolation::handles);
  EXPECT_EQ(ir.process_container->ui->systemSettings, "read");
  EXPECT_EQ(ir.process_container->filesystem->enumeratePaths, std::vector<std::string>{"/a"});
  EXPECT_EQ(ir.process_container->network->allowedProxyPeer, "peer");
  ASSERT_TRUE(ir.seatbelt);
  EXPECT_EQ(ir.seatbelt->guiAccess, true);
  EXPECT_FALSE(ir.seatbelt->launchMethod);
  EXPECT_FALSE(ir.seatbelt->nestedPty);
  ASSERT_TRUE(ir.wslc && ir.wslc->portMappings);
  EXPECT_EQ(ir.wslc->portMappings->at(0).windowsPort, 8080);
  EXPECT_EQ(ir.wslc->portMappings->at(0).containerPort, 80);
  EXPECT_EQ(ir.wslc->portMappings->at(0).protocol, kost_common::wire::TransportProtocol::tcp);
  EXPECT_FALSE(ir.wslc->provision);
  EXPECT_EQ(ir.windows_sandbox->idleTimeoutMs, 5u);
  EXPECT_EQ(ir.windows_sandbox->idleTimeout, 6u);
  EXPECT_EQ(ir.ui->clipboard, kost_common::models::ClipboardPolicy::write);
  EXPECT_FALSE(ir.ui->disable);
  EXPECT_EQ(ir.fallback->allowDaclMutation, false);
  EXPECT_EQ(ir.lxc->distribution, "ubuntu");
  EXPECT_EQ(ir.lxc->release, "jammy");
}

TEST(LifecycleAdapters, IdOnlyRequestsCarryTheirIdInTheOperation) {
  const std::string telemetry = R"(,"$schema":"s","telemetry":{"enabled":true}})";
  StateAwareInput stop = adapt(read(R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":"seatbelt:1")" + telemetry,
                                    contract::state_aware::stop::read_dev_stop_request));
  ASSERT_TRUE(std::holds_alternative<op::Stop>(stop.operation()));
  EXPECT_EQ(std::get<op::Stop>(stop.operation()).sandbox_id, "seatbelt:1");
  expect_only_shared_sections(stop.common());
  EXPECT_FALSE(stop.common().process || stop.common().network || stop.common().filesystem);
  EXPECT_EQ(stop.common().telemetry->enabled, true);
  EXPECT_EQ(stop.common().schema, "s");

  StateAwareInput start = adapt(read(R"({"version":"0.10.0-alpha","phase":"start","sandboxId":"a:b"})",
                                     contract::state_aware::start::read_dev_start_request));
  EXPECT_EQ(std::get<op::Start>(start.operation()).sandbox_id, "a:b");
  EXPECT_FALSE(start.common().telemetry);

  StateAwareInput gone = adapt(read(R"({"version":"0.10.0-alpha","phase":"deprovision","sandboxId":"a:c"})",
                                    contract::state_aware::deprovision::read_dev_deprovision_request));
  EXPECT_EQ(std::get<op::Deprovision>(gone.operation()).sandbox_id, "a:c");
}

TEST(LifecycleAdapters, ExecKeepsProcessNetworkAndRuntimeConfig) {
  const auto exec = [](const std::string& body) {
    return adapt(read(
        R"({"version":"0.10.0-alpha","phase":"exec","sandboxId":"w:1","process":{"commandLine":"ls"})" + body + "}",
        contract::state_aware::exec::read_dev_exec_request));
  };
  StateAwareInput plain = exec("");
  EXPECT_EQ(std::get<op::Exec>(plain.operation()).sandbox_id, "w:1");
  EXPECT_EQ(plain.common().process->commandLine, "ls");
  EXPECT_FALSE(plain.common().network);
  EXPECT_FALSE(plain.common().runtime_config);
  expect_only_shared_sections(plain.common());

  StateAwareInput ruled =
      exec(R"(,"network":{"egress":{"allow":[{"to":[{"cidr":"1.2.3.4/32"}]}]}},"runtimeConfig":{"networkProxy":"p"})");
  ASSERT_TRUE(ruled.common().network && ruled.common().network->egress);
  EXPECT_EQ(ruled.common().network->egress->allow->at(0).to->at(0).cidr, "1.2.3.4/32");
  EXPECT_EQ(ruled.common().runtime_config->networkProxy, "p");
}

TEST(LifecycleAdapters, IsolationSessionGetsTheFixedOpenNetwork) {
  const auto provision = [](const std::string& body) {
    namespace is = contract::state_aware::provision::isolation_session;
    return adapt(adapters::ProvisionRequest(
        read(R"({"version":"0.10.0-alpha","phase":"provision","containment":"isolation_session",)"
             R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})" +
                 body + "}",
             is::read_dev_isolation_session_provision_request)));
  };
  StateAwareInput bare = provision("");
  StateAwareInput empty_app = provision(R"(,"isolationSession":{"provision":{"appId":""}})");
  for (const StateAwareInput* input : {&bare, &empty_app}) {
    adapter_test::expect_fixed_open_network(input->common().network);
    expect_only_shared_sections(input->common());
  }
  EXPECT_FALSE(std::get<op::ProvisionIsolationSession>(bare.operation()).provision);
  const auto& app = std::get<op::ProvisionIsolationSession>(empty_app.operation()).provision;
  ASSERT_TRUE(app);
  EXPECT_EQ(app->appId, "");
}

TEST(LifecycleAdapters, WslcAndWindowsSandboxProvision) {
  namespace prov = contract::state_aware::provision;
  StateAwareInput wslc = adapt(adapters::ProvisionRequest(read(
      R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","wslc":{"provision":{"image":"alpine"}},)"
      R"("filesystem":{"readonlyPaths":["/r"]},"network":{"ingress":{"default":"deny"}}})",
      prov::wslc::read_dev_wslc_provision_request)));
  const auto& phase = std::get<op::ProvisionWslc>(wslc.operation()).provision;
  ASSERT_TRUE(phase);
  EXPECT_EQ(phase->image, "alpine");
  EXPECT_FALSE(phase->imageTarPath);
  EXPECT_FALSE(wslc.common().wslc);
  EXPECT_EQ(wslc.common().filesystem->readonlyPaths, std::vector<std::string>{"/r"});
  EXPECT_EQ(wslc.common().network->ingress->default_value, NetworkAction::deny);

  StateAwareInput windows = adapt(adapters::ProvisionRequest(read(
      R"({"version":"0.10.0-alpha","phase":"provision","containment":"windows_sandbox","filesystem":{"deniedPaths":["/d"]}})",
      prov::windows_sandbox::read_dev_windows_sandbox_provision_request)));
  EXPECT_TRUE(std::holds_alternative<op::ProvisionWindowsSandbox>(windows.operation()));
  EXPECT_EQ(windows.common().filesystem->deniedPaths, std::vector<std::string>{"/d"});
  EXPECT_FALSE(windows.common().network);
  expect_only_shared_sections(windows.common());
}

}  // namespace
