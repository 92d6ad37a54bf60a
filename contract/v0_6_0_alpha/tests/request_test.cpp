// Reading 0.6.0-alpha requests: the table of every record the family reads,
// its own and those it borrows from newer families, the table of the string
// enums it borrows, failures with their message and path, and what a read
// request holds.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "contract/v0_6_0_alpha/request.hpp"
#include "read_cases.hpp"

namespace contract_v0_6_test {
namespace {

namespace v0_6 = sarn_config_contract::published::v0_6_0_alpha;
using contract_test::FailureCase;
using contract_test::Place;
using contract_test::ReadFailure;
using contract_test::RecordTable;
using contract_test::TableCase;
using contract_test::VariantCase;
using contract_test::VariantTable;

constexpr auto kRequest = contract_test::read_with<v0_6::request::read_v0_6_request>;

std::string request(std::string_view extra = {}) { return contract_test::request_of("0.6.0-alpha", extra); }

auto read_request(std::string_view text) {
  return support::json::read_document(text, v0_6::request::read_v0_6_request);
}

// A place in the smallest request, in a member after the two required ones.
Place in_request(std::string_view member) { return {kRequest, request(member)}; }

const std::string kRequestKeys =
    "one of `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, `fallback`, `network`, "
    "`ui`, `appContainer`, `processContainer`, `lxc`";
const std::string kContainments = "one of `process`, `processcontainer`, `appcontainer`, `lxc`, `bubblewrap`";

// Every record the request reads; all but the request itself are borrowed.
const TableCase kTables[] = {
    {"Request", {kRequest, "@"}, kRequestKeys, "invalid length 0, expected struct Request with 11 elements"},
    {"Process",
     {kRequest, R"({"version":"0.6.0-alpha","process":@})"},
     "one of `commandLine`, `cwd`, `env`, `timeout`",
     "invalid length 0, expected struct Process with 4 elements"},
    {"Lifecycle", in_request(R"("lifecycle":@)"), "`destroyOnExit` or `preservePolicy`", std::nullopt},
    {"Filesystem", in_request(R"("filesystem":@)"), "one of `readwritePaths`, `readonlyPaths`, `deniedPaths`",
     std::nullopt},
    {"Fallback", in_request(R"("fallback":@)"), "`allowDaclMutation`", std::nullopt},
    {"Network", in_request(R"("network":@)"),
     "one of `defaultPolicy`, `enforcementMode`, `allowedHosts`, `blockedHosts`, `allowLocalNetwork`, `proxy`",
     std::nullopt},
    {"Ui", in_request(R"("ui":@)"), "one of `disable`, `clipboard`, `injection`", std::nullopt},
    {"ProcessContainer", in_request(R"("processContainer":@)"), "one of `leastPrivilege`, `capabilities`, `ui`",
     std::nullopt},
    {"ProcessContainerUi", in_request(R"("appContainer":{"ui":@})"),
     "one of `isolation`, `desktopSystemControl`, `systemSettings`, `ime`", std::nullopt},
    {"Lxc", in_request(R"("lxc":@)"), "`distribution` or `release`",
     "invalid length 0, expected struct Lxc with 2 elements"},
};

INSTANTIATE_TEST_SUITE_P(V0_6, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

// The string enums this family borrows, each read in its place: all of them
// through 0.7.0-alpha, which has the first two from 0.10.0-alpha and the
// network's from 0.8.0-alpha.
const VariantCase kVariants[] = {
    {"UiClipboard", in_request(R"("ui":{"clipboard":@})"), "one of `none`, `read`, `write`, `all`"},
    {"ProcessContainerUiIsolation", in_request(R"("appContainer":{"ui":{"isolation":@}})"),
     "one of `container`, `desktop`, `handles`, `atoms`"},
    {"DefaultNetworkPolicy", in_request(R"("network":{"defaultPolicy":@})"), "`allow` or `block`"},
    {"NetworkEnforcementMode", in_request(R"("network":{"enforcementMode":@})"),
     "one of `capabilities`, `firewall`, `both`"},
};

INSTANTIATE_TEST_SUITE_P(V0_6, VariantTable, testing::ValuesIn(kVariants), contract_test::variant_name);

const FailureCase kFailures[] = {
    {"neither_required_key", kRequest, "{}", "missing field `version`", "."},
    {"no_process", kRequest, R"({"version":"0.6.0-alpha"})", "missing field `process`", "."},
    {"array_of_the_version_alone", kRequest, R"(["0.6.0-alpha"])",
     "invalid length 4, expected struct Request with 11 elements", "."},
    {"array_of_four", kRequest, R"(["0.6.0-alpha","c","process",{}])",
     "invalid length 4, expected struct Request with 11 elements", "."},
    {"array_of_twelve", kRequest, R"(["0.6.0-alpha","c","lxc",{},["x"],{},{},{},{},{},["d","r"],1])",
     "trailing characters", "."},
    {"schema_of_later_versions", kRequest, request(R"("$schema":"s")"),
     "unknown field `$schema`, expected " + kRequestKeys, "$schema"},
    {"comment_of_later_versions", kRequest, request(R"("_comment":1)"),
     "unknown field `_comment`, expected " + kRequestKeys, "_comment"},
    {"seatbelt_of_later_versions", kRequest, request(R"("seatbelt":{})"),
     "unknown field `seatbelt`, expected " + kRequestKeys, "seatbelt"},
    {"macos_sandbox_of_later_versions", kRequest, request(R"("macos_sandbox":{})"),
     "unknown field `macos_sandbox`, expected " + kRequestKeys, "macos_sandbox"},
    {"runtime_config_of_later_versions", kRequest, request(R"("runtimeConfig":{})"),
     "unknown field `runtimeConfig`, expected " + kRequestKeys, "runtimeConfig"},
    {"containment_seatbelt", kRequest, request(R"("containment":"seatbelt")"),
     "unknown variant `seatbelt`, expected " + kContainments, "containment"},
    {"containment_macos_sandbox", kRequest, request(R"("containment":"macos_sandbox")"),
     "unknown variant `macos_sandbox`, expected " + kContainments, "containment"},
    {"app_container_then_process_container", kRequest, request(R"("appContainer":{},"processContainer":{})"),
     "duplicate field `processContainer`", "."},
    {"empty_command_line", kRequest, R"({"version":"0.6.0-alpha","process":{"commandLine":""}})",
     "string must not be empty", "process.commandLine"},
    {"test_server_false", kRequest, request(R"("network":{"proxy":{"builtinTestServer":false}})"), "expected true",
     "network.proxy.builtinTestServer"},
};

INSTANTIATE_TEST_SUITE_P(V0_6, ReadFailure, testing::ValuesIn(kFailures), contract_test::failure_name);

TEST(V0_6RequestValues, SmallestRequestLeavesEverySectionAbsent) {
  auto read = read_request(request());
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->process.command_line.str(), "run");
  EXPECT_FALSE(read->container_id || read->containment || read->lifecycle || read->filesystem || read->fallback ||
               read->network || read->ui || read->process_container || read->lxc);
}

TEST(V0_6RequestValues, ContainmentSpellingsAndTheArrayForm) {
  using v0_6::request::Containment;
  for (const auto& [spelling, value] : {std::pair{"appcontainer", Containment::ProcessContainer},
                                        std::pair{"processcontainer", Containment::ProcessContainer},
                                        std::pair{"bubblewrap", Containment::Bubblewrap}}) {
    auto read = read_request(request(R"("containment":")" + std::string(spelling) + "\""));
    ASSERT_TRUE(read) << spelling;
    EXPECT_EQ(read->containment, value) << spelling;
  }
  auto read = read_request(R"(["0.6.0-alpha","box","lxc",{},["x"]])");
  ASSERT_TRUE(read) << read.error().error.display();
  EXPECT_EQ(read->container_id, "box");
  EXPECT_EQ(read->containment, Containment::Lxc);
  EXPECT_EQ(read->process.command_line.str(), "x");
  EXPECT_FALSE(read->filesystem || read->lxc);
}

}  // namespace
}  // namespace contract_v0_6_test
