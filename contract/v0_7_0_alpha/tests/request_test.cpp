// Reading 0.7.0-alpha requests: the table of every record the family reads,
// its own and those it borrows from newer families, the table of the string
// enums it borrows, failures with their message and path, and what a read
// request holds.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "contract/v0_7_0_alpha/request.hpp"
#include "read_cases.hpp"

namespace contract_v0_7_test {
namespace {

namespace v0_7 = sarn_config_contract::published::v0_7_0_alpha;
using contract_test::FailureCase;
using contract_test::Place;
using contract_test::ReadFailure;
using contract_test::RecordTable;
using contract_test::TableCase;
using contract_test::VariantCase;
using contract_test::VariantTable;

constexpr auto kRequest = contract_test::read_with<v0_7::request::read_v0_7_request>;

std::string request(std::string_view extra = {}) { return contract_test::request_of("0.7.0-alpha", extra); }

auto read_request(std::string_view text) {
  return support::json::read_document(text, v0_7::request::read_v0_7_request);
}

// A place in the smallest request, in a member after the two required ones.
Place in_request(std::string_view member) { return {kRequest, request(member)}; }

const std::string kRequestKeys =
    "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
    "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`";
const std::string kNetworkKeys =
    "one of `defaultPolicy`, `enforcementMode`, `allowedHosts`, `blockedHosts`, `allowLocalNetwork`, `proxy`";
const std::string kProcessContainerKeys = "one of `leastPrivilege`, `capabilities`, `ui`";
const std::string kProcessKeys = "one of `commandLine`, `cwd`, `env`, `timeout`";

// Every record the request reads: the request, its process container and
// its network are the family's own; the others are borrowed.
const TableCase kTables[] = {
    {"Request", {kRequest, "@"}, kRequestKeys, "invalid length 2, expected struct Request with 14 elements"},
    {"Process",
     {kRequest, R"({"version":"0.7.0-alpha","process":@})"},
     kProcessKeys,
     "invalid length 0, expected struct Process with 4 elements"},
    {"Lifecycle", in_request(R"("lifecycle":@)"), "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Filesystem", in_request(R"("filesystem":@)"), "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Fallback", in_request(R"("fallback":@)"), "`allowDaclMutation`", std::nullopt},
    {"Network", in_request(R"("network":@)"), kNetworkKeys, std::nullopt},
    {"Ui", in_request(R"("ui":@)"), "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"ProcessContainer", in_request(R"("processContainer":@)"), kProcessContainerKeys, std::nullopt},
    {"ProcessContainerUi", in_request(R"("processContainer":{"ui":@})"),
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"Lxc", in_request(R"("lxc":@)"), "`distribution` or `release`",
     "invalid length 0, expected struct Lxc with 2 elements"},
    {"Seatbelt", in_request(R"("seatbelt":@)"),
     "one of `profileOverride`, `guiAccess`, `launchMethod`, `nestedPty`, `keychainAccess`, `extraMachLookups`",
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(V0_7, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// The string enums this family borrows, each read in its place: the first
// two from 0.10.0-alpha, the others from 0.8.0-alpha.
const VariantCase kVariants[] = {
    {"UiClipboard", in_request(R"("ui":{"clipboard":@})"), "one of `none`, `read`, `write`, `all`"},
    {"ProcessContainerUiIsolation", in_request(R"("processContainer":{"ui":{"isolation":@}})"),
     "one of `container`, `desktop`, `handles`, `atoms`"},
    {"Containment", in_request(R"("containment":@)"),
     "one of `process`, `processcontainer`, `appcontainer`, `lxc`, `bubblewrap`, `seatbelt`, `macos_sandbox`"},
    {"DefaultNetworkPolicy", in_request(R"("network":{"defaultPolicy":@})"), "`allow` or `block`"},
    {"NetworkEnforcementMode", in_request(R"("network":{"enforcementMode":@})"),
     "one of `capabilities`, `firewall`, `both`"},
    {"LaunchMethod", in_request(R"("seatbelt":{"launchMethod":@})"), "`exec` or `open`"},
};

INSTANTIATE_TEST_SUITE_P(V0_7, VariantTable, testing::ValuesIn(kVariants), contract_test::variant_name);

const FailureCase kFailures[] = {
    {"no_process", kRequest, R"({"version":"0.7.0-alpha"})", "missing field `process`", "."},
    {"array_of_the_version_alone", kRequest, R"(["0.7.0-alpha"])",
     "invalid length 2, expected struct Request with 14 elements", "."},
    {"array_before_process", kRequest, R"(["s",null,"0.7.0-alpha"])",
     "invalid length 6, expected struct Request with 14 elements", "."},
    {"version_of_other_family", kRequest, R"({"version":"0.8.0-alpha","process":{"commandLine":"x"}})",
     "unknown variant `0.8.0-alpha`, expected `0.7.0-alpha`", "version"},
    {"runtime_config_of_later_versions", kRequest, request(R"("runtimeConfig":{})"),
     "unknown field `runtimeConfig`, expected " + kRequestKeys, "runtimeConfig"},
    {"egress_of_later_versions", kRequest, request(R"("network":{"egress":{}})"),
     "unknown field `egress`, expected " + kNetworkKeys, "network.egress"},
    {"ingress_of_later_versions", kRequest, request(R"("network":{"ingress":{}})"),
     "unknown field `ingress`, expected " + kNetworkKeys, "network.ingress"},
    {"learning_mode_of_later_versions", kRequest, request(R"("processContainer":{"learningMode":true})"),
     "unknown field `learningMode`, expected " + kProcessContainerKeys, "processContainer.learningMode"},
    {"capture_denials_of_later_versions", kRequest, request(R"("appContainer":{"captureDenials":{}})"),
     "unknown field `captureDenials`, expected " + kProcessContainerKeys, "appContainer.captureDenials"},
    {"process_container_network_of_later_versions", kRequest, request(R"("processContainer":{"network":{}})"),
     "unknown field `network`, expected " + kProcessContainerKeys, "processContainer.network"},
    {"inherit_default_env_of_later_versions", kRequest,
     R"({"version":"0.7.0-alpha","process":{"commandLine":"x","inheritDefaultEnv":false}})",
     "unknown field `inheritDefaultEnv`, expected one of `commandLine`, `cwd`, `env`, `timeout`",
     "process.inheritDefaultEnv"},
    {"macos_sandbox_then_seatbelt", kRequest, request(R"("macos_sandbox":{},"seatbelt":{})"),
     "duplicate field `seatbelt`", "."},
    {"process_container_then_app_container", kRequest, request(R"("processContainer":{},"appContainer":{})"),
     "duplicate field `processContainer`", "."},
    {"containment_in_capitals", kRequest, request(R"("containment":"Seatbelt")"),
     "unknown variant `Seatbelt`, expected one of `process`, `processcontainer`, `appcontainer`, `lxc`, "
     "`bubblewrap`, `seatbelt`, `macos_sandbox`",
     "containment"},
    {"empty_command_line", kRequest, R"({"version":"0.7.0-alpha","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"schema_null", kRequest, request(R"("$schema":null)"), "invalid type: null, expected a string", "$schema"},
    {"seatbelt_array_longer_than_the_record", kRequest, request(R"("seatbelt":["p",true,"exec",false,false,[],1])"),
     "trailing characters", "seatbelt"},
    {"test_server_false", kRequest, request(R"("network":{"proxy":{"builtinTestServer":false}})"), "expected true",
     "network.proxy.builtinTestServer"},
    {"proxy_with_two_keys", kRequest, request(R"("network":{"proxy":{"localhost":3128,"url":"http://p"}})"),
     "expected value", "network.proxy"},
};

INSTANTIATE_TEST_SUITE_P(V0_7, ReadFailure, testing::ValuesIn(kFailures), contract_test::failure_name);

TEST(V0_7RequestValues, SmallestRequestLeavesEverySectionAbsent) {
  auto read = read_request(request());
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->process.command_line.str(), "run");
  EXPECT_FALSE(read->schema || read->comment || read->container_id || read->containment || read->lifecycle ||
               read->filesystem || read->fallback || read->network || read->ui || read->process_container ||
               read->lxc || read->seatbelt);
}

TEST(V0_7RequestValues, CapabilitiesArePlainTextsAndArrayFormsRead) {
  auto read = read_request(R"({"version":"0.7.0-alpha","process":["x"],"containment":"macos_sandbox","ui":[],)"
                           R"("appContainer":{"capabilities":["a,b","learningModeLogging",""]},)"
                           R"("network":{"proxy":{"builtinTestServer":true}},"seatbelt":["p",true,"open"]})");
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->process.command_line.str(), "x");
  EXPECT_FALSE(read->process.cwd || read->process.env || read->process.timeout);
  EXPECT_EQ(read->containment, v0_7::request::Containment::Seatbelt);
  EXPECT_EQ(*read->process_container->capabilities, (std::vector<std::string>{"a,b", "learningModeLogging", ""}));
  EXPECT_TRUE(std::holds_alternative<v0_7::network::NetworkProxy::BuiltinTestServer>(read->network->proxy->choice));
  EXPECT_EQ(read->seatbelt->launch_method, v0_7::request::LaunchMethod::Open);
  EXPECT_EQ(read->seatbelt->profile_override, "p");
  EXPECT_FALSE(read->seatbelt->nested_pty || read->seatbelt->extra_mach_lookups);
}

}  // namespace
}  // namespace contract_v0_7_test
