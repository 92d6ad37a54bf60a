// The adapters of the one-shot families 0.6.0-alpha, 0.7.0-alpha and
// 0.8.0-alpha: a read request of each in the version-neutral form.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adapter_test_helpers.hpp"
#include "kost_common/config_contract_adapters/v0_6/request.hpp"
#include "kost_common/config_contract_adapters/v0_7/request.hpp"
#include "kost_common/config_contract_adapters/v0_8/request.hpp"

namespace {

namespace adapters = kost_common::config_contract_adapters;
namespace published = sarn_config_contract::published;
using adapter_test::read;
using kost_common::common_request_ir::CommonRequestIR;
using kost_common::common_request_ir::IrContainment;
using kost_common::models::NetworkAction;
using kost_common::wire::ProcessContainerUiIsolation;

// Each family's request with the two required keys and `body` after them.
CommonRequestIR v0_6(const std::string& body) {
  return adapters::v0_6::into_common_request_ir(
      read(R"({"version":"0.6.0-alpha","process":{"commandLine":"echo hi"})" + body + "}",
           published::v0_6_0_alpha::request::read_v0_6_request));
}
CommonRequestIR v0_7(const std::string& body) {
  return adapters::v0_7::into_common_request_ir(
      read(R"({"version":"0.7.0-alpha","process":{"commandLine":"echo hi"})" + body + "}",
           published::v0_7_0_alpha::request::read_v0_7_request));
}
CommonRequestIR v0_8(const std::string& body) {
  return adapters::v0_8::into_common_request_ir(
      read(R"({"version":"0.8.0-alpha","process":{"commandLine":"echo hi"})" + body + "}",
           published::v0_8_0_alpha::request::read_v0_8_request));
}

struct Family {
  const char* name;
  CommonRequestIR (*adapt)(const std::string& body);
  kost_common::models::ContractVersion version;
  bool directional;
};

const Family kFamilies[] = {
    {"0.6.0-alpha", v0_6, kost_common::models::contract_v0_6_0_alpha, false},
    {"0.7.0-alpha", v0_7, kost_common::models::contract_v0_7_0_alpha, false},
    {"0.8.0-alpha", v0_8, kost_common::models::contract_v0_8_0_alpha, true},
};

TEST(OneShotFamilyAdapters, SmallestRequestFillsOnlyTheProcessAndTheFixedValues) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    const CommonRequestIR ir = family.adapt("");
    EXPECT_EQ(ir.contract_version, family.version);
    EXPECT_EQ(ir.phase, kost_common::common_request_ir::IrPhase::one_shot);
    EXPECT_EQ(ir.strict_network_schema, family.directional);
    EXPECT_FALSE(ir.default_env_rules);
    ASSERT_TRUE(ir.process);
    EXPECT_EQ(ir.process->commandLine, "echo hi");
    EXPECT_FALSE(ir.process->cwd || ir.process->env || ir.process->timeout || ir.process->inheritDefaultEnv);
    EXPECT_FALSE(ir.containment || ir.schema || ir.comment || ir.container_id || ir.sandbox_id);
    EXPECT_FALSE(ir.filesystem || ir.network || ir.runtime_config || ir.process_container || ir.lxc || ir.seatbelt ||
                 ir.wslc || ir.windows_sandbox || ir.hyperlight || ir.test || ir.lifecycle || ir.fallback || ir.ui ||
                 ir.telemetry);
  }
}

TEST(OneShotFamilyAdapters, ContainmentByName) {
  const struct {
    const char* spelling;
    IrContainment containment;
    bool in_0_6;
  } cases[] = {
      {"process", IrContainment::process, true},
      {"processcontainer", IrContainment::processcontainer, true},
      {"appcontainer", IrContainment::processcontainer, true},
      {"lxc", IrContainment::lxc, true},
      {"bubblewrap", IrContainment::bubblewrap, true},
      {"seatbelt", IrContainment::seatbelt, false},
      {"macos_sandbox", IrContainment::seatbelt, false},
  };
  for (const Family& family : kFamilies) {
    for (const auto& c : cases) {
      if (!c.in_0_6 && family.version == kost_common::models::contract_v0_6_0_alpha) continue;
      EXPECT_EQ(family.adapt(R"(,"containment":")" + std::string(c.spelling) + "\"").containment, c.containment)
          << family.name << " " << c.spelling;
    }
  }
}

TEST(OneShotFamilyAdapters, ProxyChoiceSetsExactlyOneMember) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    const auto proxy = [&](const std::string& choice) {
      return *family.adapt(R"(,"network":{"proxy":)" + choice + "}").network->proxy;
    };
    const kost_common::wire::NetworkProxy test_server = proxy(R"({"builtinTestServer":true})");
    EXPECT_EQ(test_server.builtinTestServer, true);
    EXPECT_FALSE(test_server.url || test_server.localhost);
    const kost_common::wire::NetworkProxy local = proxy(R"({"localhost":3128})");
    EXPECT_EQ(local.localhost, 3128);
    EXPECT_FALSE(local.url || local.builtinTestServer);
    const kost_common::wire::NetworkProxy url = proxy(R"({"url":"http://p:1"})");
    EXPECT_EQ(url.url, "http://p:1");
    EXPECT_FALSE(url.localhost || url.builtinTestServer);
  }
}

TEST(OneShotFamilyAdapters, SharedSectionsMoveAsRead) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    const CommonRequestIR ir = family.adapt(
        R"(,"containerId":"c","lifecycle":{"destroyOnExit":false},"fallback":{},"ui":{"clipboard":"write"},)"
        R"("filesystem":{"readwritePaths":["/b","/a","/b"]},"lxc":["debian","12"],)"
        R"("network":{"defaultPolicy":"block","enforcementMode":"firewall","allowedHosts":["x.test"],)"
        R"("blockedHosts":[],"allowLocalNetwork":false},)"
        R"("appContainer":{"leastPrivilege":true,"capabilities":[],"ui":{"isolation":"container","ime":false}})");
    EXPECT_EQ(ir.container_id, "c");
    EXPECT_EQ(ir.lifecycle->destroyOnExit, false);
    EXPECT_FALSE(ir.lifecycle->preservePolicy);
    ASSERT_TRUE(ir.fallback);
    EXPECT_FALSE(ir.fallback->allowDaclMutation);
    EXPECT_EQ(ir.ui->clipboard, kost_common::models::ClipboardPolicy::write);
    EXPECT_EQ(ir.filesystem->readwritePaths, (std::vector<std::string>{"/b", "/a", "/b"}));
    EXPECT_EQ(ir.lxc->distribution, "debian");
    const auto& network = *ir.network;
    EXPECT_EQ(network.defaultPolicy, kost_common::models::NetworkPolicy::block);
    EXPECT_EQ(network.enforcementMode, kost_common::models::NetworkEnforcementMode::firewall);
    EXPECT_EQ(network.allowedHosts, std::vector<std::string>{"x.test"});
    EXPECT_EQ(network.blockedHosts, std::vector<std::string>{});
    EXPECT_EQ(network.allowLocalNetwork, false);
    EXPECT_FALSE(network.proxy || network.egress || network.ingress);
    const auto& container = *ir.process_container;
    EXPECT_EQ(container.leastPrivilege, true);
    EXPECT_EQ(container.capabilities, std::vector<std::string>{});  // present and empty
    EXPECT_EQ(container.ui->isolation, ProcessContainerUiIsolation::container);
    EXPECT_EQ(container.ui->ime, false);
    EXPECT_FALSE(container.learningMode || container.captureDenials || container.network || container.filesystem);
    // An empty network is a present one.
    const CommonRequestIR empty = family.adapt(R"(,"network":{})");
    ASSERT_TRUE(empty.network);
    EXPECT_FALSE(empty.network->defaultPolicy || empty.network->allowedHosts || empty.network->proxy);
  }
}

TEST(OneShotFamilyAdapters, TheOlderFamiliesCarryCapabilitiesUncheckedAndSeatbeltFrom0_7) {
  for (auto adapt : {v0_6, v0_7}) {
    const CommonRequestIR ir = adapt(R"(,"processContainer":{"capabilities":["a,b","learningModeLogging"]})");
    EXPECT_EQ(ir.process_container->capabilities, (std::vector<std::string>{"a,b", "learningModeLogging"}));
  }
  const CommonRequestIR ir =
      v0_7(R"(,"$schema":"s","_comment":null,"macos_sandbox":{"launchMethod":"open","guiAccess":true,)"
           R"("extraMachLookups":["com.example"]})");
  EXPECT_EQ(ir.schema, "s");
  ASSERT_TRUE(ir.comment);
  EXPECT_TRUE(ir.comment->is_null());
  EXPECT_EQ(ir.seatbelt->launchMethod, kost_common::models::LaunchMethod::open);
  EXPECT_EQ(ir.seatbelt->guiAccess, true);
  EXPECT_EQ(ir.seatbelt->extraMachLookups, std::vector<std::string>{"com.example"});
  EXPECT_FALSE(ir.seatbelt->profileOverride || ir.seatbelt->nestedPty || ir.seatbelt->keychainAccess);
  EXPECT_FALSE(ir.runtime_config);
  EXPECT_EQ(v0_8(R"(,"seatbelt":{"launchMethod":"exec"})").seatbelt->launchMethod,
            kost_common::models::LaunchMethod::exec);
}

TEST(V0_8Adapter, DirectionalNetworkBesideTheHostLists) {
  const CommonRequestIR ir = v0_8(
      R"(,"network":{"allowedHosts":["a.test"],"egress":{"default":"deny","allow":[{},)"
      R"({"to":[{"cidr":"10.0.0.0/8","except":["10.1.0.0/16"]}],"ports":[{"endPort":8080},{"port":53,"protocol":"udp"}]}],)"
      R"("deny":[]},"ingress":{"hostLoopback":"allow"}},"runtimeConfig":{"networkProxy":"http://127.0.0.1:1"})");
  const auto& network = *ir.network;
  // The mixture reaches the normaliser, which refuses it.
  EXPECT_EQ(network.allowedHosts, std::vector<std::string>{"a.test"});
  const auto& egress = *network.egress;
  EXPECT_EQ(egress.default_value, NetworkAction::deny);
  ASSERT_EQ(egress.allow->size(), 2u);
  EXPECT_FALSE((*egress.allow)[0].to || (*egress.allow)[0].ports);
  const auto& rule = (*egress.allow)[1];
  EXPECT_EQ(rule.to->at(0).cidr, "10.0.0.0/8");
  EXPECT_EQ(rule.to->at(0).except, std::vector<std::string>{"10.1.0.0/16"});
  ASSERT_EQ(rule.ports->size(), 2u);
  EXPECT_FALSE(rule.ports->at(0).port || rule.ports->at(0).protocol);
  EXPECT_EQ(rule.ports->at(0).endPort, 8080);
  EXPECT_EQ(rule.ports->at(1).port, 53);
  EXPECT_EQ(rule.ports->at(1).protocol, kost_common::models::NetworkProtocol::udp);
  EXPECT_TRUE(egress.deny && egress.deny->empty());
  EXPECT_FALSE(network.ingress->default_value);
  EXPECT_EQ(network.ingress->hostLoopback, NetworkAction::allow);
  EXPECT_EQ(ir.runtime_config->networkProxy, "http://127.0.0.1:1");

  const CommonRequestIR deny_only = v0_8(R"(,"network":{"egress":{"default":"deny"}})");
  EXPECT_FALSE(deny_only.network->egress->allow || deny_only.network->egress->deny || deny_only.network->ingress);
}

TEST(V0_8Adapter, ProcessContainerKeepsItsLaterParts) {
  const CommonRequestIR ir =
      v0_8(R"(,"processContainer":{"learningMode":false,"capabilities":["internetClient",""],)"
           R"("captureDenials":{"mode":"allow","outputPath":"/o","retainEtl":true},"ui":{"isolation":"atoms"},)"
           R"("network":{"allowedProxyPeer":"p"}},"_comment":{"a":1})");
  const auto& container = *ir.process_container;
  EXPECT_EQ(container.learningMode, false);
  EXPECT_EQ(container.capabilities, (std::vector<std::string>{"internetClient", ""}));
  EXPECT_EQ(container.captureDenials->mode, kost_common::models::CaptureDenialsMode::allow);
  EXPECT_EQ(container.captureDenials->outputPath, "/o");
  EXPECT_EQ(container.captureDenials->retainEtl, true);
  EXPECT_EQ(container.ui->isolation, ProcessContainerUiIsolation::atoms);
  EXPECT_EQ(container.network->allowedProxyPeer, "p");
  EXPECT_FALSE(container.filesystem);
  EXPECT_TRUE(ir.comment && ir.comment->is_object());
}

}  // namespace
