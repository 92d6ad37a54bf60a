// Reading the requests of 0.9.0-alpha: failures with their message and path,
// and what a read request holds.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
using contract_test::FailureCase;
using contract_test::read_with;
using contract_test::ReadFailure;

constexpr auto kOneShot = read_with<v0_9::one_shot::read_v0_9_one_shot_request>;
constexpr auto kStart = read_with<v0_9::state_aware::start::read_v0_9_start_request>;
constexpr auto kExec = read_with<v0_9::state_aware::exec::read_v0_9_exec_request>;
constexpr auto kStop = read_with<v0_9::state_aware::stop::read_v0_9_stop_request>;
constexpr auto kDeprovision = read_with<v0_9::state_aware::deprovision::read_v0_9_deprovision_request>;
constexpr auto kIsolation = read_with<provision::isolation_session::read_v0_9_isolation_session_provision_request>;
constexpr auto kWslc = read_with<provision::wslc::read_v0_9_wslc_provision_request>;

std::string one_shot(std::string_view extra = {}) { return contract_test::request_of("0.9.0-alpha", extra); }

// Reads a text with the family's reader of one request type.
template <auto Root>
auto read(std::string_view text) {
  return support::json::read_document(text, Root);
}

const std::string kContainments =
    "one of `process`, `processcontainer`, `appcontainer`, `lxc`, `bubblewrap`, `seatbelt`, `macos_sandbox`, "
    "`isolation_session`, `wslc`";
const std::string kIsoHead = R"({"version":"0.9.0-alpha","phase":"provision","containment":"isolation_session")";
const std::string kWslcHead = R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc")";

const FailureCase kFailures[] = {
    // The one-shot request.
    {"neither_required_key", kOneShot, "{}", "missing field `version`", "."},
    {"no_process", kOneShot, R"({"version":"0.9.0-alpha"})", "missing field `process`", "."},
    {"array_before_version", kOneShot, R"(["s",1])", "invalid length 2, expected struct Request with 17 elements", "."},
    {"array_before_process", kOneShot, R"(["s",1,"0.9.0-alpha"])",
     "invalid length 6, expected struct Request with 17 elements", "."},
    {"version_of_other_family", kOneShot, R"({"version":"0.10.0-alpha","process":{"commandLine":"x"}})",
     "unknown variant `0.10.0-alpha`, expected `0.9.0-alpha`", "version"},
    {"experimental_section_of_0_10", kOneShot, one_shot(R"("windowsSandbox":{})"),
     "unknown field `windowsSandbox`, expected one of `$schema`, `_comment`, `version`, `containerId`, "
     "`containment`, `lifecycle`, `process`, `filesystem`, `fallback`, `network`, `ui`, `appContainer`, "
     "`processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, `runtimeConfig`, `telemetry`, `wslc`",
     "windowsSandbox"},
    {"app_container_then_process_container", kOneShot, one_shot(R"("appContainer":{},"processContainer":{})"),
     "duplicate field `processContainer`", "."},
    {"macos_sandbox_then_seatbelt", kOneShot, one_shot(R"("macos_sandbox":{},"seatbelt":{})"),
     "duplicate field `seatbelt`", "."},
    {"containment_of_0_10", kOneShot, one_shot(R"("containment":"windows_sandbox")"),
     "unknown variant `windows_sandbox`, expected " + kContainments, "containment"},
    {"containment_in_capitals", kOneShot, one_shot(R"("containment":"AppContainer")"),
     "unknown variant `AppContainer`, expected " + kContainments, "containment"},
    {"empty_command_line", kOneShot, R"({"version":"0.9.0-alpha","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"capability_with_comma", kOneShot, one_shot(R"("processContainer":{"capabilities":["a,b"]})"),
     R"(capability must not contain a comma; provide multiple capabilities as separate array entries, for example ["internetClient", "privateNetworkClientServer"])",
     "processContainer.capabilities[0]"},
    {"reserved_capability_in_capitals", kOneShot,
     one_shot(R"("appContainer":{"capabilities":["x","LEARNINGMODELOGGING"]})"),
     "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or captureDenials "
     "instead",
     "appContainer.capabilities[1]"},
    {"port_mapping_of_one_port", kOneShot, one_shot(R"("wslc":{"portMappings":[[8080]]})"),
     "invalid length 1, expected struct PortMapping with 3 elements", "wslc.portMappings[0]"},
    {"port_mapping_protocol_udp", kOneShot,
     one_shot(R"("wslc":{"portMappings":[{"windowsPort":1,"containerPort":2,"protocol":"udp"}]})"),
     "unknown variant `udp`, expected `tcp`", "wslc.portMappings[0].protocol"},
    {"port_mapping_null_protocol", kOneShot, one_shot(R"("wslc":{"portMappings":[[1,2,null]]})"),
     "invalid type: null, expected a valid TransportProtocol string", "wslc.portMappings[0][2]"},
    // The lifecycle requests.
    {"start_without_version_and_id", kStart, R"({"phase":"start"})", "missing field `version`", "."},
    {"stop_without_id", kStop, R"({"version":"0.9.0-alpha","phase":"stop"})", "missing field `sandboxId`", "."},
    {"start_with_process", kStart,
     R"({"version":"0.9.0-alpha","phase":"start","sandboxId":"s","process":{"commandLine":"x"}})",
     "unknown field `process`, expected one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`",
     "process"},
    {"deprovision_of_0_10", kDeprovision, R"({"version":"0.10.0-alpha","phase":"deprovision","sandboxId":"s"})",
     "unknown variant `0.10.0-alpha`, expected `0.9.0-alpha`", "version"},
    {"stop_array_before_id", kStop, R"(["s",null,"0.9.0-alpha","stop"])",
     "invalid length 4, expected struct StopRequest with 6 elements", "."},
    {"exec_without_process", kExec, R"({"version":"0.9.0-alpha","phase":"exec","sandboxId":"s"})",
     "missing field `process`", "."},
    {"exec_empty_command_line", kExec,
     R"({"version":"0.9.0-alpha","phase":"exec","sandboxId":"s","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"exec_array_before_process", kExec, R"(["s",null,"0.9.0-alpha","exec","box"])",
     "invalid length 5, expected struct ExecRequest with 9 elements", "."},
    {"exec_phase_as_number", kExec, R"({"version":"0.9.0-alpha","phase":1})",
     "invalid type: integer `1`, expected a string", "phase"},
    {"isolation_without_network", kIsolation, kIsoHead + "}", "missing field `network`", "."},
    {"isolation_network_empty", kIsolation, kIsoHead + R"(,"network":{}})", "missing field `egress`", "network"},
    {"isolation_egress_deny", kIsolation,
     kIsoHead + R"(,"network":{"egress":{"default":"deny"},"ingress":{"default":"allow","hostLoopback":"allow"}}})",
     "unknown variant `deny`, expected `allow`", "network.egress.default"},
    {"isolation_loopback_empty", kIsolation, kIsoHead + R"(,"network":{"egress":["allow"],"ingress":["allow",""]}})",
     "unknown variant ``, expected `allow`", "network.ingress[1]"},
    {"isolation_array_before_network", kIsolation, R"(["s",null,"0.9.0-alpha","provision","isolation_session"])",
     "invalid length 5, expected struct IsolationSessionProvisionRequest with 8 elements", "."},
    {"wslc_containment_of_isolation", kWslc,
     R"({"version":"0.9.0-alpha","phase":"provision","containment":"isolation_session"})",
     "unknown variant `isolation_session`, expected `wslc`", "containment"},
    {"wslc_array_before_containment", kWslc, R"(["s",null,"0.9.0-alpha","provision"])",
     "invalid length 4, expected struct WslcProvisionRequest with 9 elements", "."},
    {"wslc_one_shot_key", kWslc, kWslcHead + R"(,"wslc":{"image":"x"}})", "unknown field `image`, expected `provision`",
     "wslc.image"},
};

INSTANTIATE_TEST_SUITE_P(V0_9, ReadFailure, testing::ValuesIn(kFailures), contract_test::failure_name);

TEST(V0_9OneShotValues, SmallestRequestLeavesEverySectionAbsent) {
  auto request = read<v0_9::one_shot::read_v0_9_one_shot_request>(one_shot());
  ASSERT_TRUE(request) << request.error().error.display();
  EXPECT_EQ(request->process.command_line.str(), "run");
  EXPECT_FALSE(request->schema || request->comment || request->container_id || request->containment ||
               request->lifecycle || request->filesystem || request->fallback || request->network || request->ui ||
               request->process_container || request->lxc || request->seatbelt || request->runtime_config ||
               request->telemetry || request->wslc);
}

TEST(V0_9OneShotValues, SpellingsAliasesAndPortMappings) {
  using v0_9::one_shot::Containment;
  const std::pair<const char*, Containment> spellings[] = {
      {"appcontainer", Containment::ProcessContainer},
      {"processcontainer", Containment::ProcessContainer},
      {"macos_sandbox", Containment::Seatbelt},
      {"seatbelt", Containment::Seatbelt},
      {"isolation_session", Containment::IsolationSession},
      {"wslc", Containment::Wslc},
  };
  for (const auto& [spelling, value] : spellings) {
    auto request =
        read<v0_9::one_shot::read_v0_9_one_shot_request>(one_shot(R"("containment":")" + std::string(spelling) + "\""));
    ASSERT_TRUE(request) << spelling;
    EXPECT_EQ(request->containment, value) << spelling;
  }

  auto request = read<v0_9::one_shot::read_v0_9_one_shot_request>(
      one_shot(R"("appContainer":{"capabilities":[""]},"macos_sandbox":{},)"
               R"("wslc":{"portMappings":[[8080,80],{"windowsPort":1,"containerPort":2,"protocol":"tcp"}]})"));
  ASSERT_TRUE(request) << request.error().error.display();
  EXPECT_EQ(request->process_container->capabilities->at(0).str(), "");
  EXPECT_TRUE(request->seatbelt);
  const auto& mappings = *request->wslc->port_mappings;
  ASSERT_EQ(mappings.size(), 2u);
  EXPECT_EQ(mappings[0].windows_port.get(), 8080);
  EXPECT_EQ(mappings[0].container_port.get(), 80);
  EXPECT_FALSE(mappings[0].protocol);  // left out, it stays absent
  EXPECT_EQ(mappings[1].protocol, v0_9::wslc::TransportProtocol::Tcp);
}

TEST(V0_9LifecycleValues, RequestsHoldTheirFields) {
  auto start = read<v0_9::state_aware::start::read_v0_9_start_request>(
      R"({"version":"0.9.0-alpha","phase":"start","sandboxId":""})");
  ASSERT_TRUE(start) << start.error().error.display();
  EXPECT_EQ(start->sandbox_id, "");  // any id is read, the empty one too
  EXPECT_FALSE(start->schema || start->comment || start->telemetry);

  for (const char* section : {R"({})", R"([])"}) {
    auto iso = read<provision::isolation_session::read_v0_9_isolation_session_provision_request>(
        kIsoHead + R"(,"network":[["allow"],["allow","allow"]],"isolationSession":)" + section + "}");
    ASSERT_TRUE(iso) << section << ": " << iso.error().error.display();
    EXPECT_FALSE(iso->isolation_session->provision) << section;
  }
  auto app = read<provision::isolation_session::read_v0_9_isolation_session_provision_request>(
      kIsoHead + R"(,"network":[["allow"],["allow","allow"]],"isolationSession":{"provision":{}}})");
  ASSERT_TRUE(app) << app.error().error.display();
  ASSERT_TRUE(app->isolation_session->provision);
  EXPECT_FALSE(app->isolation_session->provision->app_id);

  auto wslc = read<provision::wslc::read_v0_9_wslc_provision_request>(
      kWslcHead + R"(,"network":{"egress":{"default":"deny"},"ingress":{"default":"deny","hostLoopback":"deny"}},)"
                  R"("wslc":{}})");
  ASSERT_TRUE(wslc) << wslc.error().error.display();
  EXPECT_EQ(wslc->network->egress->default_value, v0_9::network::NetworkAction::Deny);
  EXPECT_FALSE(wslc->wslc->provision);
}

}  // namespace
}  // namespace contract_v0_9_test
