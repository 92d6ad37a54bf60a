// Reading 0.8.0-alpha requests: the table of every record the family reads,
// its own and those it borrows from 0.10.0-alpha, failures with their message
// and path, the one-key proxy choice with its positions, and what a read
// request holds.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "contract/v0_8_0_alpha/network.hpp"
#include "contract/v0_8_0_alpha/request.hpp"
#include "read_cases.hpp"

namespace contract_v0_8_test {
namespace {

namespace v0_8 = sarn_config_contract::published::v0_8_0_alpha;
using contract_test::FailureCase;
using contract_test::Place;
using contract_test::ReadFailure;
using contract_test::RecordTable;
using contract_test::TableCase;
using contract_test::VariantCase;
using contract_test::VariantTable;

constexpr auto kRequest = contract_test::read_with<v0_8::request::read_v0_8_request>;

std::string request(std::string_view extra = {}) { return contract_test::request_of("0.8.0-alpha", extra); }

auto read_request(std::string_view text) {
  return support::json::read_document(text, v0_8::request::read_v0_8_request);
}

// A place in the smallest request, in a member after the two required ones.
Place in_request(std::string_view member) { return {kRequest, request(member)}; }

std::string with_proxy(std::string_view proxy) { return request(R"("network":{"proxy":)" + std::string(proxy) + "}"); }

const std::string kRequestKeys =
    "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
    "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
    "`runtimeConfig`";
const std::string kContainments =
    "one of `process`, `processcontainer`, `appcontainer`, `lxc`, `bubblewrap`, `seatbelt`, `macos_sandbox`";
const std::string kAlternatives = "one of `localhost`, `builtinTestServer`, `url`";

// Every record the request reads: the request, its process, Seatbelt
// section, process container and network are the family's own; the others
// are borrowed.
const TableCase kTables[] = {
    {"Request", {kRequest, "@"}, kRequestKeys, "invalid length 2, expected struct Request with 15 elements"},
    {"Process",
     {kRequest, R"({"version":"0.8.0-alpha","process":@})"},
     "one of `commandLine`, `cwd`, `env`, `timeout`",
     "invalid length 0, expected struct Process with 4 elements"},
    {"Lifecycle", in_request(R"("lifecycle":@)"), "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Filesystem", in_request(R"("filesystem":@)"), "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Fallback", in_request(R"("fallback":@)"), "`allowDaclMutation`", std::nullopt},
    {"Network", in_request(R"("network":@)"),
     "one of `defaultPolicy`, `enforcementMode`, `allowedHosts`, `blockedHosts`, `allowLocalNetwork`, `proxy`, "
     "`egress`, `ingress`",
     std::nullopt},
    {"NetworkEgress", in_request(R"("network":{"egress":@})"), "one of `default`, `allow`, `deny`", std::nullopt},
    {"NetworkIngress", in_request(R"("network":{"ingress":@})"), "`default` or `hostLoopback`", std::nullopt},
    {"NetworkRule", in_request(R"("network":{"egress":{"allow":[@]}})"), "`to` or `ports`", std::nullopt},
    {"NetworkPeer", in_request(R"("network":{"egress":{"allow":[{"to":[@]}]}})"), "`cidr` or `except`",
     "invalid length 0, expected struct NetworkPeer with 2 elements"},
    {"NetworkPort", in_request(R"("network":{"egress":{"allow":[{"ports":[@]}]}})"),
     "one of `port`, `endPort`, `protocol`", std::nullopt},
    {"Ui", in_request(R"("ui":@)"), "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"ProcessContainer", in_request(R"("processContainer":@)"),
     "one of `leastPrivilege`, `learningMode`, `capabilities`, `captureDenials`, `ui`, `network`", std::nullopt},
    {"CaptureDenials", in_request(R"("processContainer":{"captureDenials":@})"),
     "one of `mode`, `outputPath`, `retainEtl`", std::nullopt},
    {"ProcessContainerUi", in_request(R"("processContainer":{"ui":@})"),
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"ProcessContainerNetwork", in_request(R"("processContainer":{"network":@})"), "`allowedProxyPeer`", std::nullopt},
    {"Lxc", in_request(R"("lxc":@)"), "`distribution` or `release`",
     "invalid length 0, expected struct Lxc with 2 elements"},
    {"Seatbelt", in_request(R"("seatbelt":@)"),
     "one of `profileOverride`, `guiAccess`, `launchMethod`, `nestedPty`, `keychainAccess`, `extraMachLookups`",
     std::nullopt},
    {"RuntimeConfig", in_request(R"("runtimeConfig":@)"), "`networkProxy`", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(V0_8, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// The string enums this family borrows, each read in its place.
const VariantCase kVariants[] = {
    {"UiClipboard", in_request(R"("ui":{"clipboard":@})"), "one of `none`, `read`, `write`, `all`"},
    {"ProcessContainerUiIsolation", in_request(R"("processContainer":{"ui":{"isolation":@}})"),
     "one of `container`, `desktop`, `handles`, `atoms`"},
    {"NetworkAction", in_request(R"("network":{"egress":{"default":@}})"), "`allow` or `deny`"},
    {"NetworkProtocol", in_request(R"("network":{"egress":{"allow":[{"ports":[{"protocol":@}]}]}})"),
     "one of `tcp`, `udp`, `icmp`, `any`"},
    {"CaptureDenialsMode", in_request(R"("processContainer":{"captureDenials":{"mode":@}})"), "`block` or `allow`"},
};

INSTANTIATE_TEST_SUITE_P(V0_8, VariantTable, testing::ValuesIn(kVariants), contract_test::variant_name);

const FailureCase kFailures[] = {
    // The request and its sections.
    {"neither_required_key", kRequest, "{}", "missing field `version`", "."},
    {"no_process", kRequest, R"({"version":"0.8.0-alpha"})", "missing field `process`", "."},
    {"empty_array", kRequest, "[]", "invalid length 2, expected struct Request with 15 elements", "."},
    {"array_of_the_version_alone", kRequest, R"(["0.8.0-alpha"])",
     "invalid length 2, expected struct Request with 15 elements", "."},
    {"array_before_process", kRequest, R"(["s",null,"0.8.0-alpha"])",
     "invalid length 6, expected struct Request with 15 elements", "."},
    {"version_of_other_family", kRequest, R"({"version":"0.9.0-alpha","process":{"commandLine":"x"}})",
     "unknown variant `0.9.0-alpha`, expected `0.8.0-alpha`", "version"},
    {"telemetry_of_later_versions", kRequest, request(R"("telemetry":{})"),
     "unknown field `telemetry`, expected " + kRequestKeys, "telemetry"},
    {"wslc_of_later_versions", kRequest, request(R"("wslc":{})"), "unknown field `wslc`, expected " + kRequestKeys,
     "wslc"},
    {"inherit_default_env_of_later_versions", kRequest,
     R"({"version":"0.8.0-alpha","process":{"commandLine":"x","inheritDefaultEnv":true}})",
     "unknown field `inheritDefaultEnv`, expected one of `commandLine`, `cwd`, `env`, `timeout`",
     "process.inheritDefaultEnv"},
    {"process_container_filesystem_of_later_versions", kRequest, request(R"("processContainer":{"filesystem":{}})"),
     "unknown field `filesystem`, expected one of `leastPrivilege`, `learningMode`, `capabilities`, "
     "`captureDenials`, `ui`, `network`",
     "processContainer.filesystem"},
    {"app_container_then_process_container", kRequest, request(R"("appContainer":{},"processContainer":{})"),
     "duplicate field `processContainer`", "."},
    {"seatbelt_then_macos_sandbox", kRequest, request(R"("seatbelt":{},"macos_sandbox":{})"),
     "duplicate field `seatbelt`", "."},
    {"containment_in_capitals", kRequest, request(R"("containment":"Seatbelt")"),
     "unknown variant `Seatbelt`, expected " + kContainments, "containment"},
    {"containment_of_later_versions", kRequest, request(R"("containment":"isolation_session")"),
     "unknown variant `isolation_session`, expected " + kContainments, "containment"},
    {"launch_method_in_capitals", kRequest, request(R"("seatbelt":{"launchMethod":"Open"})"),
     "unknown variant `Open`, expected `exec` or `open`", "seatbelt.launchMethod"},
    {"empty_command_line", kRequest, R"({"version":"0.8.0-alpha","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"schema_null", kRequest, request(R"("$schema":null)"), "invalid type: null, expected a string", "$schema"},
    {"process_as_empty_array", kRequest, R"({"version":"0.8.0-alpha","process":[]})",
     "invalid length 0, expected struct Process with 4 elements", "process"},
    {"lxc_of_one_element", kRequest, request(R"("lxc":["debian"])"),
     "invalid length 1, expected struct Lxc with 2 elements", "lxc"},
    // This family's capability check.
    {"capability_with_comma", kRequest, request(R"("processContainer":{"capabilities":["a,b"]})"),
     "capability must not contain a comma; provide multiple capabilities as separate array entries",
     "processContainer.capabilities[0]"},
    {"reserved_capability_first_letter_capital", kRequest,
     request(R"("appContainer":{"capabilities":["x","PermissiveLearningMode"]})"),
     "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or captureDenials "
     "instead",
     "appContainer.capabilities[1]"},
    {"reserved_capability_in_capitals", kRequest,
     request(R"("processContainer":{"capabilities":["LEARNINGMODELOGGING"]})"),
     "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or captureDenials "
     "instead",
     "processContainer.capabilities[0]"},
    {"rule_without_peers", kRequest, request(R"("network":{"egress":{"allow":[{"to":[]}]}})"),
     "array must not be empty", "network.egress.allow[0].to"},
    // The proxy choice.
    {"test_server_false", kRequest, with_proxy(R"({"builtinTestServer":false})"), "expected true",
     "network.proxy.builtinTestServer"},
    {"test_server_not_a_flag", kRequest, with_proxy(R"({"builtinTestServer":"yes"})"),
     "invalid type: string \"yes\", expected a boolean", "network.proxy.builtinTestServer"},
    {"localhost_port_zero", kRequest, with_proxy(R"({"localhost":0})"),
     "invalid value: integer `0`, expected a nonzero u16", "network.proxy.localhost"},
    {"url_not_a_string", kRequest, with_proxy(R"({"url":1})"), "invalid type: integer `1`, expected a string",
     "network.proxy.url"},
    {"two_keys", kRequest, with_proxy(R"({"localhost":8080,"url":"http://p"})"), "expected value", "network.proxy"},
    {"empty_object", kRequest, with_proxy("{}"), "expected value", "network.proxy"},
    {"null", kRequest, with_proxy("null"), "expected value", "network.proxy"},
    {"array", kRequest, with_proxy(R"([8080])"), "expected value", "network.proxy"},
    {"bare_alternative_name", kRequest, with_proxy(R"("url")"), "invalid type: unit variant, expected newtype variant",
     "network.proxy.url"},
    {"bare_unknown_name", kRequest, with_proxy(R"("socks")"), "unknown variant `socks`, expected " + kAlternatives,
     "network.proxy"},
    {"unknown_alternative", kRequest, with_proxy(R"({"socks":1080})"),
     "unknown variant `socks`, expected " + kAlternatives, "network.proxy"},
    {"alternative_in_other_case", kRequest, with_proxy(R"({"Localhost":8080})"),
     "unknown variant `Localhost`, expected " + kAlternatives, "network.proxy"},
    {"key_not_a_string", kRequest, with_proxy(R"({8080:true})"), "key must be a string", "network.proxy"},
    {"no_colon", kRequest, with_proxy(R"({"url" "http://p"})"), "expected `:`", "network.proxy"},
    {"end_inside_the_choice", kRequest, R"({"version":"0.8.0-alpha","network":{"proxy":{"url":"http://p")",
     "EOF while parsing an object", "network.proxy"},
};

INSTANTIATE_TEST_SUITE_P(V0_8, ReadFailure, testing::ValuesIn(kFailures), contract_test::failure_name);

// The choice's failures are placed as the JSON reader places its own: an
// unknown key at its end, a second key at the last byte before its comma, an
// empty object at its brace; a refused flag or bare name, like every refusal
// of a value read, where the enclosing record's reading stops (the brace
// after the choice).
TEST(V0_8NetworkProxy, FailurePositions) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"network":{"proxy":{"builtinTestServer":false}}})", "expected true at line 1 column 47"},
      {R"({"network":{"proxy":{"builtinTestServer":false }}})", "expected true at line 1 column 48"},
      {R"({"network":{"proxy":{"socks":1}}})",
       "unknown variant `socks`, expected " + kAlternatives + " at line 1 column 28"},
      {R"({"network":{"proxy":{"url":"u" ,"localhost":1}}})", "expected value at line 1 column 31"},
      {R"({"network":{"proxy":{ }}})", "expected value at line 1 column 23"},
      {R"({"network":{"proxy":"url"}})", "invalid type: unit variant, expected newtype variant at line 1 column 26"},
  };
  for (const auto& [text, display] : cases) {
    auto read = read_request(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().error.display(), display) << text;
  }
}

TEST(V0_8NetworkProxy, EachAlternativeHoldsItsValue) {
  using Proxy = v0_8::network::NetworkProxy;
  auto localhost = read_request(with_proxy(R"({"localhost":8080})"));
  ASSERT_TRUE(localhost) << localhost.error().error.display();
  EXPECT_EQ(std::get<Proxy::Localhost>(localhost->network->proxy->choice).port.get(), 8080);

  auto test_server = read_request(with_proxy(R"( { "builtinTestServer" : true } )"));
  ASSERT_TRUE(test_server) << test_server.error().error.display();
  EXPECT_TRUE(std::holds_alternative<Proxy::BuiltinTestServer>(test_server->network->proxy->choice));

  auto url = read_request(with_proxy(R"({"url":""})"));
  ASSERT_TRUE(url) << url.error().error.display();
  EXPECT_EQ(std::get<Proxy::Url>(url->network->proxy->choice).url, "");
}

TEST(V0_8RequestValues, SmallestRequestLeavesEverySectionAbsent) {
  auto read = read_request(request());
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->process.command_line.str(), "run");
  EXPECT_FALSE(read->process.cwd || read->process.env || read->process.timeout);
  EXPECT_FALSE(read->schema || read->comment || read->container_id || read->containment || read->lifecycle ||
               read->filesystem || read->fallback || read->network || read->ui || read->process_container ||
               read->lxc || read->seatbelt || read->runtime_config);
}

TEST(V0_8RequestValues, SpellingsBlanksEmptiesAndArrayForms) {
  using v0_8::request::Containment;
  for (const auto& [spelling, value] :
       {std::pair{"appcontainer", Containment::ProcessContainer}, std::pair{"macos_sandbox", Containment::Seatbelt},
        std::pair{"bubblewrap", Containment::Bubblewrap}}) {
    auto read = read_request(request(R"("containment":")" + std::string(spelling) + "\""));
    ASSERT_TRUE(read) << spelling;
    EXPECT_EQ(read->containment, value) << spelling;
  }

  auto read = read_request(R"({"version":"0.8.0-alpha","process":[" "],"_comment":null,"ui":[],)"
                           R"("macos_sandbox":{"launchMethod":"open"},"appContainer":{"capabilities":[""]},)"
                           R"("network":{"allowedHosts":["a"],"egress":{"allow":[{}]}}})");
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->process.command_line.str(), " ");
  ASSERT_TRUE(read->comment);
  EXPECT_TRUE(read->comment->is_null());
  EXPECT_FALSE(read->ui->disable || read->ui->clipboard || read->ui->injection);
  EXPECT_EQ(read->seatbelt->launch_method, v0_8::request::LaunchMethod::Open);
  EXPECT_EQ(read->process_container->capabilities->at(0).str(), "");
  // The reader takes both network forms; the runner judges the mixture.
  EXPECT_TRUE(read->network->allowed_hosts && read->network->egress);
  const auto& rule = read->network->egress->allow->at(0);
  EXPECT_FALSE(rule.to || rule.ports);
}

}  // namespace
}  // namespace contract_v0_8_test
