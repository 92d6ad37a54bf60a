// Each record's table against the contract: the key list of its unknown-key
// message, and for a record with a required key the too-short text of its
// array form (with the position of its first required key). A slip in a
// table (a key, its order, an alias, the required flag) shows here. Each
// record is read in its place in a request, by the family's own readers.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "contract/dev/one_shot.hpp"
#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/windows_sandbox.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "contract/dev/state_aware/start.hpp"
#include "contract/dev/state_aware/stop.hpp"
#include "read_helpers.hpp"

namespace contract_dev_test {
namespace {

using contract_test::failure_at;
using contract_test::Place;
using contract_test::read_with;
using contract_test::RecordTable;
using contract_test::TableCase;

namespace dev = sarn_config_contract::dev;
namespace provision = sarn_config_contract::dev::state_aware::provision;

constexpr auto kOneShot = read_with<dev::one_shot::read_dev_one_shot_request>;
constexpr auto kIsolation = read_with<provision::isolation_session::read_dev_isolation_session_provision_request>;
constexpr auto kWslc = read_with<provision::wslc::read_dev_wslc_provision_request>;

// A place in the smallest one-shot request, in a member after the two
// required ones.
Place in_one_shot(std::string_view member) { return {kOneShot, one_shot(member)}; }

const std::string kIsoHead = R"({"version":"0.10.0-alpha","phase":"provision","containment":"isolation_session",)";
const std::string kOpenNetwork =
    R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";
const std::string kWslcHead = R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc",)";

const Place kLxc = in_one_shot(R"("lxc":@)");
const Place kPortMapping = in_one_shot(R"("wslc":{"portMappings":[@]})");
const Place kExecRequest{read_with<dev::state_aware::exec::read_dev_exec_request>, "@"};
const Place kStartRequest{read_with<dev::state_aware::start::read_dev_start_request>, "@"};
const Place kIsolationRequest{kIsolation, "@"};
const Place kIsolationIngress{kIsolation, kIsoHead + R"("network":{"egress":{"default":"allow"},"ingress":@}})"};

const TableCase kTables[] = {
    {"Request",
     {kOneShot, "@"},
     "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
     "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
     "`runtimeConfig`, `telemetry`, `test`, `windowsSandbox`, `wslc`, `hyperlight`",
     "invalid length 2, expected struct Request with 20 elements"},
    {"Process",
     {kOneShot, R"({"version":"0.10.0-alpha","process":@})"},
     "one of `commandLine`, `cwd`, `env`, `inheritDefaultEnv`, `timeout`",
     "invalid length 0, expected struct Process with 5 elements"},
    {"Filesystem", in_one_shot(R"("filesystem":@)"), "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Lifecycle", in_one_shot(R"("lifecycle":@)"), "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Fallback", in_one_shot(R"("fallback":@)"), "`allowDaclMutation`", std::nullopt},
    {"Lxc", kLxc, "`distribution` or `release`", "invalid length 0, expected struct Lxc with 2 elements"},
    {"Ui", in_one_shot(R"("ui":@)"), "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"Seatbelt", in_one_shot(R"("seatbelt":@)"),
     "one of `profileOverride`, `guiAccess`, `nestedPty`, `keychainAccess`, `extraMachLookups`", std::nullopt},
    {"RuntimeConfig", in_one_shot(R"("runtimeConfig":@)"), "`networkProxy`", std::nullopt},
    {"Telemetry", in_one_shot(R"("telemetry":@)"), "`enabled`", std::nullopt},
    {"ProcessContainer", in_one_shot(R"("processContainer":@)"),
     "one of `leastPrivilege`, `learningMode`, `capabilities`, `captureDenials`, `ui`, `filesystem`, `network`",
     std::nullopt},
    {"ProcessContainerUi", in_one_shot(R"("processContainer":{"ui":@})"),
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"ProcessContainerFilesystem", in_one_shot(R"("processContainer":{"filesystem":@})"), "`enumeratePaths`",
     std::nullopt},
    {"ProcessContainerNetwork", in_one_shot(R"("processContainer":{"network":@})"), "`allowedProxyPeer`", std::nullopt},
    {"CaptureDenials", in_one_shot(R"("processContainer":{"captureDenials":@})"),
     "one of `mode`, `outputPath`, `retainEtl`", std::nullopt},
    {"Network", in_one_shot(R"("network":@)"), "`egress` or `ingress`", std::nullopt},
    {"NetworkEgress", in_one_shot(R"("network":{"egress":@})"), "one of `default`, `allow`, `deny`", std::nullopt},
    {"NetworkIngress", in_one_shot(R"("network":{"ingress":@})"), "`default` or `hostLoopback`", std::nullopt},
    {"NetworkRule", in_one_shot(R"("network":{"egress":{"allow":[@]}})"), "`to` or `ports`", std::nullopt},
    {"NetworkPeer", in_one_shot(R"("network":{"egress":{"allow":[{"to":[@]}]}})"), "`cidr` or `except`",
     "invalid length 0, expected struct NetworkPeer with 2 elements"},
    {"NetworkPort", in_one_shot(R"("network":{"egress":{"allow":[{"ports":[@]}]}})"),
     "one of `port`, `endPort`, `protocol`", std::nullopt},
    {"OneShotWslc", in_one_shot(R"("wslc":@)"),
     "one of `targetOs`, `image`, `imageTarPath`, `cpuCount`, `memoryMb`, `gpu`, `storagePath`, `portMappings`",
     std::nullopt},
    {"PortMapping", kPortMapping, "one of `windowsPort`, `containerPort`, `protocol`",
     "invalid length 0, expected struct PortMapping with 3 elements"},
    {"TestFeature", in_one_shot(R"("test":@)"), "`message`", std::nullopt},
    {"OneShotWindowsSandbox", in_one_shot(R"("windowsSandbox":@)"),
     "one of `idleTimeoutMs`, `idleTimeout`, `daemonPipeName`", std::nullopt},
    {"OneShotHyperlight", in_one_shot(R"("hyperlight":@)"), "`runtime`", std::nullopt},
    {"StartRequest", kStartRequest, "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct StartRequest with 6 elements"},
    {"ExecRequest", kExecRequest,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `process`, `network`, `runtimeConfig`, "
     "`telemetry`",
     "invalid length 2, expected struct ExecRequest with 9 elements"},
    {"StopRequest",
     {read_with<dev::state_aware::stop::read_dev_stop_request>, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct StopRequest with 6 elements"},
    {"DeprovisionRequest",
     {read_with<dev::state_aware::deprovision::read_dev_deprovision_request>, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "invalid length 2, expected struct DeprovisionRequest with 6 elements"},
    {"IsolationSessionProvisionRequest", kIsolationRequest,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `network`, `telemetry`, `isolationSession`",
     "invalid length 2, expected struct IsolationSessionProvisionRequest with 8 elements"},
    {"WindowsSandboxProvisionRequest",
     {read_with<provision::windows_sandbox::read_dev_windows_sandbox_provision_request>, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `telemetry`",
     "invalid length 2, expected struct WindowsSandboxProvisionRequest with 7 elements"},
    {"WslcProvisionRequest",
     {kWslc, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `network`, `telemetry`, "
     "`wslc`",
     "invalid length 2, expected struct WslcProvisionRequest with 9 elements"},
    {"IsolationSessionNetwork",
     {kIsolation, kIsoHead + R"("network":@})"},
     "`egress` or `ingress`",
     "invalid length 0, expected struct IsolationSessionNetwork with 2 elements"},
    {"IsolationSessionNetworkEgress",
     {kIsolation, kIsoHead + R"("network":{"egress":@,"ingress":{"default":"allow","hostLoopback":"allow"}}})"},
     "`default`",
     "invalid length 0, expected struct IsolationSessionNetworkEgress with 1 element"},
    {"IsolationSessionNetworkIngress", kIsolationIngress, "`default` or `hostLoopback`",
     "invalid length 0, expected struct IsolationSessionNetworkIngress with 2 elements"},
    {"StateAwareIsolationSession",
     {kIsolation, kIsoHead + kOpenNetwork + R"(,"isolationSession":@})"},
     "`provision`",
     std::nullopt},
    {"IsolationSessionProvision",
     {kIsolation, kIsoHead + kOpenNetwork + R"(,"isolationSession":{"provision":@}})"},
     "`appId`",
     std::nullopt},
    {"StateAwareWslc", {kWslc, kWslcHead + R"("wslc":@})"}, "`provision`", std::nullopt},
    {"WslcProvision", {kWslc, kWslcHead + R"("wslc":{"provision":@}})"}, "`image` or `imageTarPath`", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Dev, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// Where a record has more than one required key, the later ones are found in
// declaration order, one at a time.
TEST(RecordTableOrder, RequiredKeysAreReportedInDeclarationOrder) {
  struct Step {
    const Place& place;
    const char* text;
    const char* message;
  };
  const Step steps[] = {
      {kLxc, R"(["debian"])", "invalid length 1, expected struct Lxc with 2 elements"},
      {kLxc, R"({"release":"12"})", "missing field `distribution`"},
      {kLxc, R"({"distribution":"debian"})", "missing field `release`"},
      {kPortMapping, "[80]", "invalid length 1, expected struct PortMapping with 3 elements"},
      {kPortMapping, R"({"containerPort":80})", "missing field `windowsPort`"},
      {kExecRequest, R"({"version":"0.10.0-alpha","phase":"exec"})", "missing field `sandboxId`"},
      {kExecRequest, R"(["s",null,"0.10.0-alpha","exec","box"])",
       "invalid length 5, expected struct ExecRequest with 9 elements"},
      {kStartRequest, R"(["s",null,"0.10.0-alpha"])", "invalid length 3, expected struct StartRequest with 6 elements"},
      {kIsolationRequest, R"({"phase":"provision","containment":"isolation_session","version":"0.10.0-alpha"})",
       "missing field `network`"},
      {kIsolationIngress, R"({"hostLoopback":"allow"})", "missing field `default`"},
      {kIsolationIngress, R"(["allow"])",
       "invalid length 1, expected struct IsolationSessionNetworkIngress with 2 elements"},
  };
  for (const auto& s : steps) EXPECT_EQ(failure_at(s.place, s.text), s.message) << s.text;
}

}  // namespace
}  // namespace contract_dev_test
