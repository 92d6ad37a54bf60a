// Reading the lifecycle requests: the phase records and the provision records.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

using namespace sarn_config_contract::dev::state_aware;

using contract_test::FailureCase;
using contract_test::read_with;
using contract_test::ReadFailure;

constexpr auto kStart = read_with<start::read_dev_start_request>;
constexpr auto kExec = read_with<exec::read_dev_exec_request>;
constexpr auto kStop = read_with<stop::read_dev_stop_request>;
constexpr auto kDeprovision = read_with<deprovision::read_dev_deprovision_request>;
constexpr auto kIsolation = read_with<provision::isolation_session::read_dev_isolation_session_provision_request>;
constexpr auto kWindows = read_with<provision::windows_sandbox::read_dev_windows_sandbox_provision_request>;
constexpr auto kWslc = read_with<provision::wslc::read_dev_wslc_provision_request>;

const std::string kIsoHead = R"({"version":"0.10.0-alpha","phase":"provision","containment":"isolation_session")";
const std::string kOpenNetwork =
    R"("network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"allow"}})";

const FailureCase kFailures[] = {
    {"exec_with_one_shot_key", kExec,
     R"({"version":"0.10.0-alpha","phase":"exec","containerId":"c","sandboxId":"s","process":{"commandLine":"x"}})",
     "unknown field `containerId`, expected one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, "
     "`process`, `network`, `runtimeConfig`, `telemetry`",
     "containerId"},
    {"exec_without_sandbox_and_process", kExec, R"({"version":"0.10.0-alpha","phase":"exec"})",
     "missing field `sandboxId`", "."},
    {"exec_without_process", kExec, R"({"version":"0.10.0-alpha","phase":"exec","sandboxId":"s"})",
     "missing field `process`", "."},
    {"exec_empty_command", kExec,
     R"({"version":"0.10.0-alpha","phase":"exec","sandboxId":"s","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"stop_without_sandbox", kStop, R"({"version":"0.10.0-alpha","phase":"stop"})", "missing field `sandboxId`", "."},
    {"start_without_anything", kStart, "{}", "missing field `version`", "."},
    {"start_without_phase", kStart, R"({"version":"0.10.0-alpha","sandboxId":"s"})", "missing field `phase`", "."},
    {"start_with_stop_phase", kStart, R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":"s"})",
     "unknown variant `stop`, expected `start`", "phase"},
    {"deprovision_with_capital_phase", kDeprovision,
     R"({"version":"0.10.0-alpha","phase":"Deprovision","sandboxId":"s"})",
     "unknown variant `Deprovision`, expected `deprovision`", "phase"},
    {"exec_phase_number", kExec, R"({"version":"0.10.0-alpha","phase":1})",
     "invalid type: integer `1`, expected a string", "phase"},
    {"null_sandbox", kStop, R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":null})",
     "invalid type: null, expected a string", "sandboxId"},
    {"null_schema", kStart, R"({"$schema":null})", "invalid type: null, expected a string", "$schema"},
    {"version_as_number", kDeprovision, R"({"version":10})",
     "invalid type: integer `10`, expected a valid Version string", "version"},
    {"stop_not_a_record", kStop, "5", "invalid type: integer `5`, expected struct StopRequest", "."},
    {"start_repeated_key", kStart, R"({"version":"0.10.0-alpha","version":"0.10.0-alpha"})",
     "duplicate field `version`", "."},
    {"start_array_short", kStart, R"(["s",null,"0.10.0-alpha","start"])",
     "invalid length 4, expected struct StartRequest with 6 elements", "."},
    {"isolation_without_network", kIsolation, kIsoHead + "}", "missing field `network`", "."},
    {"isolation_network_without_ingress", kIsolation, kIsoHead + R"(,"network":{"egress":{"default":"allow"}}})",
     "missing field `ingress`", "network"},
    {"isolation_ingress_without_loopback", kIsolation,
     kIsoHead + R"(,"network":{"egress":["allow"],"ingress":{"default":"allow"}}})", "missing field `hostLoopback`",
     "network.ingress"},
    {"isolation_egress_deny", kIsolation,
     kIsoHead + R"(,"network":{"egress":{"default":"deny"},"ingress":{"default":"allow","hostLoopback":"allow"}}})",
     "unknown variant `deny`, expected `allow`", "network.egress.default"},
    {"isolation_loopback_deny", kIsolation,
     kIsoHead + R"(,"network":{"egress":{"default":"allow"},"ingress":{"default":"allow","hostLoopback":"deny"}}})",
     "unknown variant `deny`, expected `allow`", "network.ingress.hostLoopback"},
    {"isolation_egress_rules", kIsolation, kIsoHead + R"(,"network":{"egress":{"default":"allow","allow":[]}}})",
     "unknown field `allow`, expected `default`", "network.egress.allow"},
    {"isolation_egress_deny_rules", kIsolation, kIsoHead + R"(,"network":{"egress":{"deny":[]}}})",
     "unknown field `deny`, expected `default`", "network.egress.deny"},
    {"isolation_allow_not_a_string", kIsolation, kIsoHead + R"(,"network":{"egress":{"default":true}}})",
     "invalid type: boolean `true`, expected a string", "network.egress.default"},
    {"isolation_other_containment", kIsolation,
     R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc"})",
     "unknown variant `wslc`, expected `isolation_session`", "containment"},
    {"isolation_wrong_phase", kIsolation, R"({"version":"0.10.0-alpha","phase":"start"})",
     "unknown variant `start`, expected `provision`", "phase"},
    {"windows_with_network", kWindows,
     R"({"version":"0.10.0-alpha","phase":"provision","containment":"windows_sandbox","network":{}})",
     "unknown field `network`, expected one of `$schema`, `_comment`, `version`, `phase`, `containment`, "
     "`filesystem`, `telemetry`",
     "network"},
    {"windows_other_containment", kWindows, R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc"})",
     "unknown variant `wslc`, expected `windows_sandbox`", "containment"},
    {"wslc_one_shot_key", kWslc,
     R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","wslc":{"image":"x"}})",
     "unknown field `image`, expected `provision`", "wslc.image"},
    {"wslc_image_not_a_string", kWslc,
     R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","wslc":{"provision":{"image":1}}})",
     "invalid type: integer `1`, expected a string", "wslc.provision.image"},
    {"wslc_network_rule", kWslc,
     R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","network":{"egress":{"allow":[{"to":[]}]}}})",
     "array must not be empty", "network.egress.allow[0].to"},
};

INSTANTIATE_TEST_SUITE_P(DevLifecycle, ReadFailure, testing::ValuesIn(kFailures), contract_test::failure_name);

TEST(LifecycleValues, PhaseRequestsHoldTheirFields) {
  auto stop = support::json::read_document(R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":""})",
                                           stop::read_dev_stop_request);
  ASSERT_TRUE(stop) << stop.error().error.display();
  EXPECT_EQ(stop->sandbox_id, "");  // the empty id is read, not refused
  EXPECT_FALSE(stop->telemetry || stop->schema || stop->comment);

  auto start = support::json::read_document(
      R"({"_comment":null,"$schema":"s","telemetry":{"enabled":true},"sandboxId":"box","phase":"start","version":"0.10.0-alpha"})",
      start::read_dev_start_request);
  ASSERT_TRUE(start) << start.error().error.display();
  EXPECT_EQ(start->sandbox_id, "box");
  EXPECT_EQ(start->schema, "s");
  EXPECT_TRUE(start->comment && start->comment->is_null());
  EXPECT_EQ(start->telemetry->enabled, true);

  auto exec = support::json::read_document(
      R"(["s",1,"0.10.0-alpha","exec","box",["ls"],{"egress":{"default":"deny"}},{"networkProxy":"p"}])",
      exec::read_dev_exec_request);
  ASSERT_TRUE(exec) << exec.error().error.display();
  EXPECT_EQ(exec->process.command_line.str(), "ls");
  EXPECT_EQ(exec->network->egress->default_value, sarn_config_contract::dev::network::NetworkAction::Deny);
  EXPECT_EQ(exec->runtime_config->network_proxy, "p");
  EXPECT_FALSE(exec->telemetry);

  auto deprovision = support::json::read_document(R"(["s",null,"0.10.0-alpha","deprovision","box"])",
                                                  deprovision::read_dev_deprovision_request);
  ASSERT_TRUE(deprovision) << deprovision.error().error.display();
  EXPECT_EQ(deprovision->sandbox_id, "box");
}

TEST(LifecycleValues, ProvisionRequestsHoldTheirFields) {
  auto iso =
      support::json::read_document(kIsoHead + "," + kOpenNetwork + R"(,"isolationSession":{"provision":{"appId":""}}})",
                                   provision::isolation_session::read_dev_isolation_session_provision_request);
  ASSERT_TRUE(iso) << iso.error().error.display();
  EXPECT_EQ(iso->isolation_session->provision->app_id, "");

  auto windows = support::json::read_document(
      R"({"version":"0.10.0-alpha","phase":"provision","containment":"windows_sandbox","filesystem":{"readonlyPaths":["C:\\data"]}})",
      provision::windows_sandbox::read_dev_windows_sandbox_provision_request);
  ASSERT_TRUE(windows) << windows.error().error.display();
  EXPECT_EQ(windows->filesystem->readonly_paths, std::vector<std::string>{"C:\\data"});

  for (const char* section : {R"({})", R"({"provision":{}})", R"([[]])"}) {
    auto wslc = support::json::read_document(
        std::string(R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","wslc":)") + section + "}",
        provision::wslc::read_dev_wslc_provision_request);
    ASSERT_TRUE(wslc) << section << ": " << wslc.error().error.display();
    ASSERT_TRUE(wslc->wslc);
    const bool has_image =
        wslc->wslc->provision && (wslc->wslc->provision->image || wslc->wslc->provision->image_tar_path);
    EXPECT_FALSE(has_image) << section;
  }

  auto wslc = support::json::read_document(
      R"({"version":"0.10.0-alpha","phase":"provision","containment":"wslc","network":{"ingress":{"default":"deny"}},
          "wslc":{"provision":{"image":"ubuntu","imageTarPath":"/i.tar"}}})",
      provision::wslc::read_dev_wslc_provision_request);
  ASSERT_TRUE(wslc) << wslc.error().error.display();
  EXPECT_EQ(wslc->wslc->provision->image, "ubuntu");
  EXPECT_EQ(wslc->wslc->provision->image_tar_path, "/i.tar");
  EXPECT_EQ(wslc->network->ingress->default_value, sarn_config_contract::dev::network::NetworkAction::Deny);
}

}  // namespace
}  // namespace contract_dev_test
