// The table of every record this family reads, each read in its place in a
// request by the family's own readers: its own records (the one-shot
// request, the WSL port mapping and the lifecycle requests under this
// family's version) and those it borrows from 0.10.0-alpha, then the string
// enums it borrows, so that a change to a borrowed record or enum shows here
// too.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "contract/v0_9_0_alpha/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/state_aware/exec.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/wslc.hpp"
#include "contract/v0_9_0_alpha/state_aware/start.hpp"
#include "contract/v0_9_0_alpha/state_aware/stop.hpp"
#include "read_cases.hpp"

namespace contract_v0_9_test {
namespace {

namespace v0_9 = sarn_config_contract::published::v0_9_0_alpha;
namespace provision = v0_9::state_aware::provision;
using contract_test::Place;
using contract_test::read_with;
using contract_test::RecordTable;
using contract_test::TableCase;
using contract_test::VariantCase;
using contract_test::VariantTable;

constexpr auto kOneShot = read_with<v0_9::one_shot::read_v0_9_one_shot_request>;
constexpr auto kExec = read_with<v0_9::state_aware::exec::read_v0_9_exec_request>;
constexpr auto kIsolation = read_with<provision::isolation_session::read_v0_9_isolation_session_provision_request>;
constexpr auto kWslc = read_with<provision::wslc::read_v0_9_wslc_provision_request>;

// A place in the smallest one-shot request, in a member after the two
// required ones.
Place in_one_shot(std::string_view member) { return {kOneShot, contract_test::request_of("0.9.0-alpha", member)}; }

const std::string kIsoHead = R"({"version":"0.9.0-alpha","phase":"provision","containment":"isolation_session",)";
const std::string kOpenNetwork =
    R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";
const std::string kWslcHead = R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc",)";

const std::string kPhaseRequestKeys = "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`";

const TableCase kTables[] = {
    // The one-shot request and its sections.
    {"Request",
     {kOneShot, "@"},
     "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
     "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
     "`runtimeConfig`, `telemetry`, `wslc`",
     "invalid length 2, expected struct Request with 17 elements"},
    {"Process",
     {kOneShot, R"({"version":"0.9.0-alpha","process":@})"},
     "one of `commandLine`, `cwd`, `env`, `inheritDefaultEnv`, `timeout`",
     "invalid length 0, expected struct Process with 5 elements"},
    {"Lifecycle", in_one_shot(R"("lifecycle":@)"), "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Filesystem", in_one_shot(R"("filesystem":@)"), "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Fallback", in_one_shot(R"("fallback":@)"), "`allowDaclMutation`", std::nullopt},
    {"Network", in_one_shot(R"("network":@)"), "`egress` or `ingress`", std::nullopt},
    {"NetworkEgress", in_one_shot(R"("network":{"egress":@})"), "one of `default`, `allow`, `deny`", std::nullopt},
    {"NetworkIngress", in_one_shot(R"("network":{"ingress":@})"), "`default` or `hostLoopback`", std::nullopt},
    {"NetworkRule", in_one_shot(R"("network":{"egress":{"allow":[@]}})"), "`to` or `ports`", std::nullopt},
    {"NetworkPeer", in_one_shot(R"("network":{"egress":{"allow":[{"to":[@]}]}})"), "`cidr` or `except`",
     "invalid length 0, expected struct NetworkPeer with 2 elements"},
    {"NetworkPort", in_one_shot(R"("network":{"egress":{"allow":[{"ports":[@]}]}})"),
     "one of `port`, `endPort`, `protocol`", std::nullopt},
    {"Ui", in_one_shot(R"("ui":@)"), "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"ProcessContainer", in_one_shot(R"("processContainer":@)"),
     "one of `leastPrivilege`, `learningMode`, `capabilities`, `captureDenials`, `ui`, `filesystem`, `network`",
     std::nullopt},
    {"CaptureDenials", in_one_shot(R"("processContainer":{"captureDenials":@})"),
     "one of `mode`, `outputPath`, `retainEtl`", std::nullopt},
    {"ProcessContainerUi", in_one_shot(R"("processContainer":{"ui":@})"),
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"ProcessContainerFilesystem", in_one_shot(R"("processContainer":{"filesystem":@})"), "`enumeratePaths`",
     std::nullopt},
    {"ProcessContainerNetwork", in_one_shot(R"("processContainer":{"network":@})"), "`allowedProxyPeer`", std::nullopt},
    {"Lxc", in_one_shot(R"("lxc":@)"), "`distribution` or `release`",
     "invalid length 0, expected struct Lxc with 2 elements"},
    {"Seatbelt", in_one_shot(R"("seatbelt":@)"),
     "one of `profileOverride`, `guiAccess`, `nestedPty`, `keychainAccess`, `extraMachLookups`", std::nullopt},
    {"RuntimeConfig", in_one_shot(R"("runtimeConfig":@)"), "`networkProxy`", std::nullopt},
    {"Telemetry", in_one_shot(R"("telemetry":@)"), "`enabled`", std::nullopt},
    {"OneShotWslc", in_one_shot(R"("wslc":@)"),
     "one of `targetOs`, `image`, `imageTarPath`, `cpuCount`, `memoryMb`, `gpu`, `storagePath`, `portMappings`",
     std::nullopt},
    {"PortMapping", in_one_shot(R"("wslc":{"portMappings":[@]})"), "one of `windowsPort`, `containerPort`, `protocol`",
     "invalid length 0, expected struct PortMapping with 3 elements"},
    // The lifecycle requests and the sections only they have.
    {"StartRequest",
     {read_with<v0_9::state_aware::start::read_v0_9_start_request>, "@"},
     kPhaseRequestKeys,
     "invalid length 2, expected struct StartRequest with 6 elements"},
    {"StopRequest",
     {read_with<v0_9::state_aware::stop::read_v0_9_stop_request>, "@"},
     kPhaseRequestKeys,
     "invalid length 2, expected struct StopRequest with 6 elements"},
    {"DeprovisionRequest",
     {read_with<v0_9::state_aware::deprovision::read_v0_9_deprovision_request>, "@"},
     kPhaseRequestKeys,
     "invalid length 2, expected struct DeprovisionRequest with 6 elements"},
    {"ExecRequest",
     {kExec, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `process`, `network`, `runtimeConfig`, "
     "`telemetry`",
     "invalid length 2, expected struct ExecRequest with 9 elements"},
    {"IsolationSessionProvisionRequest",
     {kIsolation, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `network`, `telemetry`, `isolationSession`",
     "invalid length 2, expected struct IsolationSessionProvisionRequest with 8 elements"},
    {"IsolationSessionNetwork",
     {kIsolation, kIsoHead + R"("network":@})"},
     "`egress` or `ingress`",
     "invalid length 0, expected struct IsolationSessionNetwork with 2 elements"},
    {"IsolationSessionNetworkEgress",
     {kIsolation, kIsoHead + R"("network":{"egress":@,"ingress":{"default":"allow","hostLoopback":"allow"}}})"},
     "`default`",
     "invalid length 0, expected struct IsolationSessionNetworkEgress with 1 element"},
    {"IsolationSessionNetworkIngress",
     {kIsolation, kIsoHead + R"("network":{"egress":{"default":"allow"},"ingress":@}})"},
     "`default` or `hostLoopback`",
     "invalid length 0, expected struct IsolationSessionNetworkIngress with 2 elements"},
    {"StateAwareIsolationSession",
     {kIsolation, kIsoHead + kOpenNetwork + R"(,"isolationSession":@})"},
     "`provision`",
     std::nullopt},
    {"IsolationSessionProvision",
     {kIsolation, kIsoHead + kOpenNetwork + R"(,"isolationSession":{"provision":@}})"},
     "`appId`",
     std::nullopt},
    {"WslcProvisionRequest",
     {kWslc, "@"},
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `network`, `telemetry`, "
     "`wslc`",
     "invalid length 2, expected struct WslcProvisionRequest with 9 elements"},
    {"StateAwareWslc", {kWslc, kWslcHead + R"("wslc":@})"}, "`provision`", std::nullopt},
    {"WslcProvision", {kWslc, kWslcHead + R"("wslc":{"provision":@}})"}, "`image` or `imageTarPath`", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(V0_9, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// The string enums this family borrows, each read in its place.
const VariantCase kVariants[] = {
    {"UiClipboard", in_one_shot(R"("ui":{"clipboard":@})"), "one of `none`, `read`, `write`, `all`"},
    {"ProcessContainerUiIsolation", in_one_shot(R"("processContainer":{"ui":{"isolation":@}})"),
     "one of `container`, `desktop`, `handles`, `atoms`"},
    {"NetworkAction", in_one_shot(R"("network":{"egress":{"default":@}})"), "`allow` or `deny`"},
    {"NetworkProtocol", in_one_shot(R"("network":{"egress":{"allow":[{"ports":[{"protocol":@}]}]}})"),
     "one of `tcp`, `udp`, `icmp`, `any`"},
    {"CaptureDenialsMode", in_one_shot(R"("processContainer":{"captureDenials":{"mode":@}})"), "`block` or `allow`"},
    {"TransportProtocol", in_one_shot(R"("wslc":{"portMappings":[{"windowsPort":1,"containerPort":2,"protocol":@}]})"),
     "`tcp`"},
};

INSTANTIATE_TEST_SUITE_P(V0_9, VariantTable, testing::ValuesIn(kVariants), contract_test::variant_name);

}  // namespace
}  // namespace contract_v0_9_test
