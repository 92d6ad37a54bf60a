// Each record's table against the contract: the key list of its unknown-key
// message, and for a record with a required key the too-short text of its
// array form (with the position of its first required key). A slip in a
// table (a key, its order, an alias, the required flag) shows here.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "contract/dev/experimental.hpp"
#include "contract/dev/network.hpp"
#include "contract/dev/one_shot.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/windows_sandbox.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "contract/dev/state_aware/start.hpp"
#include "contract/dev/state_aware/stop.hpp"
#include "contract/dev/wslc.hpp"
#include "read_helpers.hpp"

namespace contract_dev_test {
namespace {

using contract_test::RecordTable;

namespace dev = sarn_config_contract::dev;
namespace provision = sarn_config_contract::dev::state_aware::provision;

using contract_test::failure_of;
using contract_test::TableCase;

const TableCase kTables[] = {
    {"Request", failure_of<dev::one_shot::Request>,
     "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
     "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
     "`runtimeConfig`, `telemetry`, `test`, `windowsSandbox`, `wslc`, `hyperlight`",
     "invalid length 2, expected struct Request with 20 elements"},
    {"Process", failure_of<dev::stable::Process>,
     "one of `commandLine`, `cwd`, `env`, `inheritDefaultEnv`, `timeout`",
     "invalid length 0, expected struct Process with 5 elements"},
    {"Filesystem", failure_of<dev::stable::Filesystem>, "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Lifecycle", failure_of<dev::stable::Lifecycle>, "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Fallback", failure_of<dev::stable::Fallback>, "`allowDaclMutation`", std::nullopt},
    {"Lxc", failure_of<dev::stable::Lxc>, "`distribution` or `release`",
     "invalid length 0, expected struct Lxc with 2 elements"},
    {"Ui", failure_of<dev::stable::Ui>, "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"Seatbelt", failure_of<dev::stable::Seatbelt>,
     "one of `profileOverride`, `guiAccess`, `nestedPty`, `keychainAccess`, `extraMachLookups`", std::nullopt},
    {"RuntimeConfig", failure_of<dev::stable::RuntimeConfig>, "`networkProxy`", std::nullopt},
    {"Telemetry", failure_of<dev::stable::Telemetry>, "`enabled`", std::nullopt},
    {"ProcessContainer", failure_of<dev::stable::ProcessContainer>,
     "one of `leastPrivilege`, `learningMode`, `capabilities`, `captureDenials`, `ui`, `filesystem`, `network`",
     std::nullopt},
    {"ProcessContainerUi", failure_of<dev::stable::ProcessContainerUi>,
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"ProcessContainerFilesystem", failure_of<dev::stable::ProcessContainerFilesystem>, "`enumeratePaths`",
     std::nullopt},
    {"ProcessContainerNetwork", failure_of<dev::stable::ProcessContainerNetwork>, "`allowedProxyPeer`",
     std::nullopt},
    {"CaptureDenials", failure_of<dev::stable::CaptureDenials>, "one of `mode`, `outputPath`, `retainEtl`",
     std::nullopt},
    {"Network", failure_of<dev::network::Network>, "`egress` or `ingress`", std::nullopt},
    {"NetworkEgress", failure_of<dev::network::NetworkEgress>, "one of `default`, `allow`, `deny`", std::nullopt},
    {"NetworkIngress", failure_of<dev::network::NetworkIngress>, "`default` or `hostLoopback`", std::nullopt},
    {"NetworkRule", failure_of<dev::network::NetworkRule>, "`to` or `ports`", std::nullopt},
    {"NetworkPeer", failure_of<dev::network::NetworkPeer>, "`cidr` or `except`",
     "invalid length 0, expected struct NetworkPeer with 2 elements"},
    {"NetworkPort", failure_of<dev::network::NetworkPort>, "one of `port`, `endPort`, `protocol`", std::nullopt},
    {"OneShotWslc", failure_of<dev::wslc::OneShotWslc>,
     "one of `targetOs`, `image`, `imageTarPath`, `cpuCount`, `memoryMb`, `gpu`, `storagePath`, `portMappings`",
     std::nullopt},
    {"PortMapping", failure_of<dev::wslc::PortMapping>, "one of `windowsPort`, `containerPort`, `protocol`",
     "invalid length 0, expected struct PortMapping with 3 elements"},
    {"TestFeature", failure_of<dev::experimental::TestFeature>, "`message`", std::nullopt},
    {"OneShotWindowsSandbox", failure_of<dev::experimental::OneShotWindowsSandbox>,
     "one of `idleTimeoutMs`, `idleTimeout`, `daemonPipeName`", std::nullopt},
    {"OneShotHyperlight", failure_of<dev::experimental::OneShotHyperlight>, "`runtime`", std::nullopt},
    {"StartRequest", failure_of<dev::state_aware::start::StartRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct StartRequest with 6 elements"},
    {"ExecRequest", failure_of<dev::state_aware::exec::ExecRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `process`, `network`, `runtimeConfig`, "
     "`telemetry`",
     "invalid length 2, expected struct ExecRequest with 9 elements"},
    {"StopRequest", failure_of<dev::state_aware::stop::StopRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct StopRequest with 6 elements"},
    {"DeprovisionRequest", failure_of<dev::state_aware::deprovision::DeprovisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct DeprovisionRequest with 6 elements"},
    {"IsolationSessionProvisionRequest",
     failure_of<provision::isolation_session::IsolationSessionProvisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `network`, `telemetry`, `isolationSession`",
     "invalid length 2, expected struct IsolationSessionProvisionRequest with 8 elements"},
    {"WindowsSandboxProvisionRequest", failure_of<provision::windows_sandbox::WindowsSandboxProvisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `telemetry`",
     "invalid length 2, expected struct WindowsSandboxProvisionRequest with 7 elements"},
    {"WslcProvisionRequest", failure_of<provision::wslc::WslcProvisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `network`, `telemetry`, "
     "`wslc`",
     "invalid length 2, expected struct WslcProvisionRequest with 9 elements"},
    {"IsolationSessionNetwork", failure_of<provision::isolation_session::IsolationSessionNetwork>,
     "`egress` or `ingress`", "invalid length 0, expected struct IsolationSessionNetwork with 2 elements"},
    {"IsolationSessionNetworkEgress", failure_of<provision::isolation_session::IsolationSessionNetworkEgress>,
     "`default`", "invalid length 0, expected struct IsolationSessionNetworkEgress with 1 element"},
    {"IsolationSessionNetworkIngress", failure_of<provision::isolation_session::IsolationSessionNetworkIngress>,
     "`default` or `hostLoopback`", "invalid length 0, expected struct IsolationSessionNetworkIngress with 2 elements"},
    {"StateAwareIsolationSession", failure_of<provision::isolation_session::StateAwareIsolationSession>,
     "`provision`", std::nullopt},
    {"IsolationSessionProvision", failure_of<provision::isolation_session::IsolationSessionProvision>, "`appId`",
     std::nullopt},
    {"StateAwareWslc", failure_of<provision::wslc::StateAwareWslc>, "`provision`", std::nullopt},
    {"WslcProvision", failure_of<provision::wslc::WslcProvision>, "`image` or `imageTarPath`", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Dev, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// Where a record has more than one required key, the later ones are found in
// declaration order, one at a time.
TEST(RecordTableOrder, RequiredKeysAreReportedInDeclarationOrder) {
  struct Step {
    std::string (*failure)(std::string_view);
    const char* text;
    const char* message;
  };
  const Step steps[] = {
      {failure_of<dev::stable::Lxc>, R"(["debian"])", "invalid length 1, expected struct Lxc with 2 elements"},
      {failure_of<dev::stable::Lxc>, R"({"release":"12"})", "missing field `distribution`"},
      {failure_of<dev::stable::Lxc>, R"({"distribution":"debian"})", "missing field `release`"},
      {failure_of<dev::wslc::PortMapping>, "[80]", "invalid length 1, expected struct PortMapping with 3 elements"},
      {failure_of<dev::wslc::PortMapping>, R"({"containerPort":80})", "missing field `windowsPort`"},
      {failure_of<dev::state_aware::exec::ExecRequest>, R"({"version":"0.10.0-alpha","phase":"exec"})",
       "missing field `sandboxId`"},
      {failure_of<dev::state_aware::exec::ExecRequest>, R"(["s",null,"0.10.0-alpha","exec","box"])",
       "invalid length 5, expected struct ExecRequest with 9 elements"},
      {failure_of<dev::state_aware::start::StartRequest>, R"(["s",null,"0.10.0-alpha"])",
       "invalid length 3, expected struct StartRequest with 6 elements"},
      {failure_of<provision::isolation_session::IsolationSessionProvisionRequest>,
       R"({"phase":"provision","containment":"isolation_session","version":"0.10.0-alpha"})",
       "missing field `network`"},
      {failure_of<provision::isolation_session::IsolationSessionNetworkIngress>, R"({"hostLoopback":"allow"})",
       "missing field `default`"},
      {failure_of<provision::isolation_session::IsolationSessionNetworkIngress>, R"(["allow"])",
       "invalid length 1, expected struct IsolationSessionNetworkIngress with 2 elements"},
  };
  for (const auto& s : steps) EXPECT_EQ(s.failure(s.text), s.message) << s.text;
}

}  // namespace
}  // namespace contract_dev_test
