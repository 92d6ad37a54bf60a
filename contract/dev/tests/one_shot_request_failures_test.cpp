// Reading failures of the one-shot request, each with its message and path.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "contract/dev/one_shot.hpp"
#include "read_helpers.hpp"

namespace contract_dev_test {
namespace {

using sarn_config_contract::dev::one_shot::read_dev_one_shot_request;

struct FailureCase {
  const char* name;
  std::string text;
  std::string message;
  std::string path;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const std::string kRequestKeys =
    "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
    "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
    "`runtimeConfig`, `telemetry`, `test`, `windowsSandbox`, `wslc`, `hyperlight`";

std::string peer_rule(std::string_view peer) {
  return R"("network":{"egress":{"allow":[{"to":[)" + std::string(peer) + "]}]}}";
}

class OneShotFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(OneShotFailure, MessageAndPath) {
  const auto& c = GetParam();
  auto result = support::json::read_document(c.text, read_dev_one_shot_request);
  ASSERT_FALSE(result.has_value()) << c.text;
  EXPECT_EQ(result.error().error.message, c.message) << c.text;
  EXPECT_EQ(result.error().rendered_path(), c.path) << c.text;
  EXPECT_TRUE(result.error().error.has_position()) << c.text;
}

const FailureCase kFailures[] = {
    // Keys of the request.
    {"neither_required_key", "{}", "missing field `version`", "."},
    {"no_process", R"({"version":"0.10.0-alpha"})", "missing field `process`", "."},
    {"key_in_other_case", one_shot(R"("Network":{})"), "unknown field `Network`, expected " + kRequestKeys, "Network"},
    {"key_with_leading_blank", one_shot(R"(" network":{})"), "unknown field ` network`, expected " + kRequestKeys,
     " network"},
    {"key_of_other_record", one_shot(R"("ProcessContainer":{})"),
     "unknown field `ProcessContainer`, expected " + kRequestKeys, "ProcessContainer"},
    {"alias_then_main", one_shot(R"("appContainer":{},"processContainer":{})"), "duplicate field `processContainer`",
     "."},
    {"main_then_alias", one_shot(R"("processContainer":{},"appContainer":{})"), "duplicate field `processContainer`",
     "."},
    {"alias_twice", one_shot(R"("appContainer":{},"appContainer":{})"), "duplicate field `processContainer`", "."},
    {"seatbelt_alias_and_main", one_shot(R"("macos_sandbox":{},"seatbelt":{})"), "duplicate field `seatbelt`", "."},
    {"repeat_with_bad_value", one_shot(R"("ui":{},"ui":5)"), "duplicate field `ui`", "."},
    {"error_under_alias_path", one_shot(R"("appContainer":{"ui":{"isolation":"Desktop"}})"),
     "unknown variant `Desktop`, expected one of `container`, `desktop`, `handles`, `atoms`",
     "appContainer.ui.isolation"},
    {"version_of_other_family", R"({"version":"0.9.0-alpha","process":{"commandLine":"x"}})",
     "unknown variant `0.9.0-alpha`, expected `0.10.0-alpha`", "version"},
    {"containment_other_case", one_shot(R"("containment":"Seatbelt")"),
     "unknown variant `Seatbelt`, expected one of `process`, `processcontainer`, `appcontainer`, `lxc`, "
     "`bubblewrap`, `seatbelt`, `macos_sandbox`, `vm`, `windows_sandbox`, `microvm`, `hyperlight`, `wslc`, "
     "`isolation_session`",
     "containment"},
    {"containment_upper_case", one_shot(R"("containment":"APPCONTAINER")"),
     "unknown variant `APPCONTAINER`, expected one of `process`, `processcontainer`, `appcontainer`, `lxc`, "
     "`bubblewrap`, `seatbelt`, `macos_sandbox`, `vm`, `windows_sandbox`, `microvm`, `hyperlight`, `wslc`, "
     "`isolation_session`",
     "containment"},
    // Null is refused but for _comment.
    {"null_schema", one_shot(R"("$schema":null)"), "invalid type: null, expected a string", "$schema"},
    {"null_network", one_shot(R"("network":null)"), "invalid type: null, expected struct Network", "network"},
    {"null_cidr", one_shot(peer_rule(R"({"cidr":null})")), "invalid type: null, expected a string",
     "network.egress.allow[0].to[0].cidr"},
    {"process_as_string", R"({"version":"0.10.0-alpha","process":"ls"})",
     "invalid type: string \"ls\", expected struct Process", "process"},
    // Array form of the request.
    {"array_empty", "[]", "invalid length 2, expected struct Request with 20 elements", "."},
    {"array_two_optionals", R"(["s",1])", "invalid length 2, expected struct Request with 20 elements", "."},
    {"array_only_null", "[null]", "invalid type: null, expected a string", "[0]"},
    {"array_up_to_version", R"(["s",1,"0.10.0-alpha"])", "invalid length 6, expected struct Request with 20 elements",
     "."},
    // Process.
    {"process_empty_array", R"({"version":"0.10.0-alpha","process":[]})",
     "invalid length 0, expected struct Process with 5 elements", "process"},
    {"process_empty_object", R"({"version":"0.10.0-alpha","process":{}})", "missing field `commandLine`", "process"},
    {"command_line_empty", R"({"version":"0.10.0-alpha","process":{"commandLine":""}})", "string must not be empty",
     "process.commandLine"},
    {"process_unknown_key", R"({"version":"0.10.0-alpha","process":{"commandLine":"x","args":[]}})",
     "unknown field `args`, expected one of `commandLine`, `cwd`, `env`, `inheritDefaultEnv`, `timeout`",
     "process.args"},
    {"missing_comma_in_process", R"({"version":"0.10.0-alpha","process":{"commandLine":"x" "cwd":"/"}})",
     "expected `,` or `}`", "process.?"},
    {"timeout_negative", R"({"version":"0.10.0-alpha","process":{"commandLine":"x","timeout":-1}})",
     "invalid value: integer `-1`, expected u32", "process.timeout"},
    {"timeout_above_u32", R"({"version":"0.10.0-alpha","process":{"commandLine":"x","timeout":4294967296}})",
     "invalid value: integer `4294967296`, expected u32", "process.timeout"},
    {"timeout_fraction", R"({"version":"0.10.0-alpha","process":{"commandLine":"x","timeout":1.5}})",
     "invalid type: floating point `1.5`, expected u32", "process.timeout"},
    {"env_element_number", R"({"version":"0.10.0-alpha","process":{"commandLine":"x","env":["A=1",2]}})",
     "invalid type: integer `2`, expected a string", "process.env[1]"},
    // Stable records and enums.
    {"lxc_without_distribution", one_shot(R"("lxc":{"release":"12"})"), "missing field `distribution`", "lxc"},
    {"lxc_one_element", one_shot(R"("lxc":["debian"])"), "invalid length 1, expected struct Lxc with 2 elements",
     "lxc"},
    {"capability_with_comma",
     one_shot(R"("processContainer":{"capabilities":["internetClient,privateNetworkClientServer"]})"),
     R"(capability must not contain a comma; provide multiple capabilities as separate array entries, for example ["internetClient", "privateNetworkClientServer"])",
     "processContainer.capabilities[0]"},
    {"third_capability_reserved", one_shot(R"("processContainer":{"capabilities":["a","b","LEARNINGMODELOGGING"]})"),
     "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or captureDenials "
     "instead",
     "processContainer.capabilities[2]"},
    {"clipboard_other_case", one_shot(R"("ui":{"clipboard":"Read"})"),
     "unknown variant `Read`, expected one of `none`, `read`, `write`, `all`", "ui.clipboard"},
    {"capture_mode_deny", one_shot(R"("processContainer":{"captureDenials":{"mode":"deny"}})"),
     "unknown variant `deny`, expected `block` or `allow`", "processContainer.captureDenials.mode"},
    // Network records.
    {"network_key_typo", one_shot(R"("network":{"egres":{}})"), "unknown field `egres`, expected `egress` or `ingress`",
     "network.egres"},
    {"peer_without_cidr", one_shot(peer_rule("{}")), "missing field `cidr`", "network.egress.allow[0].to[0]"},
    {"peer_empty_array", one_shot(peer_rule("[]")), "invalid length 0, expected struct NetworkPeer with 2 elements",
     "network.egress.allow[0].to[0]"},
    {"peer_array_second_element", one_shot(R"("network":{"egress":{"deny":[{"to":[["10.0.0.0/8",1]]}]}})"),
     "invalid type: integer `1`, expected a sequence", "network.egress.deny[0].to[0][1]"},
    {"rule_empty_to", one_shot(R"("network":{"egress":{"allow":[{"to":[]}]}})"), "array must not be empty",
     "network.egress.allow[0].to"},
    {"rule_empty_ports", one_shot(R"("network":{"egress":{"deny":[{},{"ports":[]}]}})"), "array must not be empty",
     "network.egress.deny[1].ports"},
    {"action_other_case", one_shot(R"("network":{"egress":{"default":"Allow"}})"),
     "unknown variant `Allow`, expected `allow` or `deny`", "network.egress.default"},
    {"action_number", one_shot(R"("network":{"ingress":{"hostLoopback":1}})"),
     "invalid type: integer `1`, expected a valid NetworkAction string", "network.ingress.hostLoopback"},
    {"port_zero", one_shot(R"("network":{"egress":{"allow":[{"ports":[{"port":0}]}]}})"),
     "invalid value: integer `0`, expected a nonzero u16", "network.egress.allow[0].ports[0].port"},
    {"port_too_large", one_shot(R"("network":{"egress":{"allow":[{"ports":[{"endPort":70000}]}]}})"),
     "invalid value: integer `70000`, expected a nonzero u16", "network.egress.allow[0].ports[0].endPort"},
    {"port_float", one_shot(R"("network":{"egress":{"allow":[{"ports":[{"port":80.0}]}]}})"),
     "invalid type: floating point `80.0`, expected a nonzero u16", "network.egress.allow[0].ports[0].port"},
    {"protocol_unknown", one_shot(R"("network":{"egress":{"allow":[{"ports":[{"protocol":"sctp"}]}]}})"),
     "unknown variant `sctp`, expected one of `tcp`, `udp`, `icmp`, `any`",
     "network.egress.allow[0].ports[0].protocol"},
    // WSL container and experimental sections.
    {"mapping_without_ports", one_shot(R"("wslc":{"portMappings":[{"protocol":"tcp"}]})"),
     "missing field `windowsPort`", "wslc.portMappings[0]"},
    {"mapping_without_container_port", one_shot(R"("wslc":{"portMappings":[{"windowsPort":80}]})"),
     "missing field `containerPort`", "wslc.portMappings[0]"},
    {"mapping_one_port", one_shot(R"("wslc":{"portMappings":[{"windowsPort":80,"containerPort":80},[8080]]})"),
     "invalid length 1, expected struct PortMapping with 3 elements", "wslc.portMappings[1]"},
    {"mapping_four_elements", one_shot(R"("wslc":{"portMappings":[[1,2,"tcp",4]]})"), "trailing characters",
     "wslc.portMappings[0]"},
    {"mapping_udp", one_shot(R"("wslc":{"portMappings":[[1,2,"udp"]]})"), "unknown variant `udp`, expected `tcp`",
     "wslc.portMappings[0][2]"},
    {"cpu_count_above_u32", one_shot(R"("wslc":{"cpuCount":4294967296})"),
     "invalid value: integer `4294967296`, expected u32", "wslc.cpuCount"},
    {"runtime_other_case", one_shot(R"("hyperlight":{"runtime":"Node"})"),
     "unknown variant `Node`, expected one of `agent`, `python`, `python-shell`, `node`, `bash`, `dotnet-jit`",
     "hyperlight.runtime"},
    // Outside the records.
    {"second_document", one_shot() + "{}", "trailing characters", "."},
    {"comment_too_deep", one_shot("\"_comment\":" + std::string(130, '[') + std::string(130, ']')),
     "recursion limit exceeded",
     [] {
       std::string path = "_comment";
       for (int i = 0; i < 126; ++i) path += "[0]";
       return path;
     }()},
};

INSTANTIATE_TEST_SUITE_P(Request, OneShotFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Positions, checked in full on a request written over several lines.
TEST(OneShotFailurePosition, LineAndColumnOfTheFailure) {
  const std::string text =
      "{\n"
      "  \"version\": \"0.10.0-alpha\",\n"
      "  \"process\": {\"commandLine\": \"\" },\n"
      "  \"network\": {}\n"
      "}";
  auto result = support::json::read_document(text, read_dev_one_shot_request);
  ASSERT_FALSE(result);
  // A checked value is placed after the whitespace that follows it.
  EXPECT_EQ(result.error().error.display(), "string must not be empty at line 3 column 33");

  auto missing = support::json::read_document("{\"version\":\"0.10.0-alpha\"}\n", read_dev_one_shot_request);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().error.display(), "missing field `process` at line 1 column 26");

  auto trailing = support::json::read_document(one_shot() + "\n x", read_dev_one_shot_request);
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error().error.display(), "trailing characters at line 2 column 2");
}

}  // namespace
}  // namespace contract_dev_test
