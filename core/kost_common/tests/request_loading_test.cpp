#include "kost_common/request_loading.hpp"

#include "contract/dev/state_aware/stop.hpp"
#include "kost_common/config_deserialize_from_str.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

namespace {

namespace config_parser = kost_common::config_parser;
namespace op = kost_common::state_aware_operation;
using kost_common::KostError;
using kost_common::Logger;
using kost_common::SarnError;
using kost_common::SarnRequest;
using kost_common::models::ExecutionRequest;

constexpr const char* kUnsupported =
    "Unsupported contract version. Registered versions are: 0.6.0-alpha, 0.7.0-alpha, 0.8.0-alpha, 0.9.0-alpha, "
    "0.10.0-alpha";

TEST(ParseExactSarnRequestJson, OneShotBecomesAnExecutionRequest) {
  Logger logger;
  auto parsed = config_parser::parse_exact_sarn_request_json(
      R"({"version":"0.10.0-alpha","containment":"lxc","process":{"commandLine":"echo hi","timeout":1500}})", logger);
  ASSERT_TRUE(std::holds_alternative<ExecutionRequest>(parsed));
  const auto& request = std::get<ExecutionRequest>(parsed);
  EXPECT_EQ(request.script, "echo hi");
  EXPECT_EQ(request.timeout_ms, 1500u);
  EXPECT_EQ(request.backend, kost_common::models::ContainmentBackend::lxc);
  EXPECT_EQ(request.contract_version, kost_common::models::contract_v0_10_0_alpha);
  EXPECT_FALSE(request.dry_run);
}

TEST(ParseExactSarnRequestJson, LifecycleRequestsReachTheirNormaliser) {
  Logger logger;
  auto parsed = config_parser::parse_exact_sarn_request_json(
      R"({"phase":"exec","version":"0.10.0-alpha","sandboxId":"lxc:abc","process":{"commandLine":"ls"}})", logger);
  ASSERT_TRUE(std::holds_alternative<SarnRequest>(parsed));
  const auto& lifecycle = std::get<SarnRequest>(parsed);
  ASSERT_TRUE(std::holds_alternative<op::Exec>(lifecycle.operation));
  EXPECT_EQ(std::get<op::Exec>(lifecycle.operation).sandbox_id, "lxc:abc");
  EXPECT_EQ(lifecycle.request.script, "ls");
}

TEST(ParseExactSarnRequestJson, FailuresKeepTheirForm) {
  struct Case {
    const char* text;
    bool sarn;  // SarnError with malformed_request, else KostError
    const char* message;
  };
  const Case cases[] = {
      {R"({"version":"0.10.0-alpha","phase":3})", true,
       "Invalid phase declaration: invalid type: integer `3`, expected a string at line 1 column 35"},
      {R"({"version":"0.10.0-alpha","phase":"Start"})", true, "Unsupported phase"},
      {R"({"version":"0.10.0-alpha","phase":"provision","containment":"lxc"})", true,
       "Unsupported containment for provision phase"},
      {R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":7})", true,
       "Invalid stop request: Invalid configuration at `sandboxId`: invalid type: integer `7`, expected a string at "
       "line 1 column 54"},
      {R"({"version":"0.10.0-alpha"})", false,
       "Configuration parse error: Invalid one-shot request: Invalid configuration: missing field `process` at line 1 "
       "column 26"},
      {R"({"version":"0.10.0-alpha","process":{"commandLine":"x"},"network":{"proxy":{}}})", false,
       "Configuration parse error: Invalid one-shot request: Invalid configuration at `network.proxy`: unknown field "
       "`proxy`, expected `egress` or `ingress` at line 1 column 74; schema 0.10 migration: use "
       "runtimeConfig.networkProxy with a proxy URL"},
      // A request that names its version first is read at once; when that
      // read fails, the probes still word the failure.
      {R"({"version":"0.10.0-alpha","process":{"commandLine":"x"},"version":"0.10.0-alpha"})", false,
       "Configuration parse error: Invalid version declaration: duplicate field `version` at line 1 column 65"},
      {R"({"version":"0.10.0-alpha","process":{"commandLine":"x"}} [])", false,
       "Configuration parse error: Invalid version declaration: trailing characters at line 1 column 58"},
      {R"({"version":"0.10.0-alpha","process":{"commandLine":"x"},"phase":"begin"})", true, "Unsupported phase"},
      {R"({"version":"0.9.0-alpha","process":{"commandLine":"x"},"phase":"stop"})", true,
       "Invalid stop request: Invalid configuration at `process`: unknown field `process`, expected one of `$schema`, "
       "`_comment`, `version`, `phase`, `sandboxId`, `telemetry` at line 1 column 34"},
      {R"({"version":"0.10.0-Alpha"})", false,
       "Configuration parse error: Unsupported contract version. Registered versions are: 0.6.0-alpha, 0.7.0-alpha, "
       "0.8.0-alpha, 0.9.0-alpha, 0.10.0-alpha"},
      // 0.9.0-alpha takes the same road with its own readers and hints.
      {R"({"version":"0.9.0-alpha","phase":["stop"]})", true,
       "Invalid phase declaration: invalid type: sequence, expected a string at line 1 column 33"},
      {R"({"version":"0.9.0-alpha","phase":"PROVISION"})", true, "Unsupported phase"},
      {R"({"version":"0.9.0-alpha","phase":"provision","containment":"windows_sandbox"})", true,
       "Unsupported containment for provision phase"},
      {R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc","containment":"wslc"})", true,
       "Invalid provision containment declaration: duplicate field `containment` at line 1 column 79"},
      {R"({"version":"0.9.0-alpha","phase":"exec","sandboxId":"s","process":{"commandLine":"x"},)"
       R"("network":{"allowedHosts":[]}})",
       true,
       "Invalid exec request: Invalid configuration at `network.allowedHosts`: unknown field `allowedHosts`, expected "
       "`egress` or `ingress` at line 1 column 111; schema 0.9 migration: use network.egress.allow/deny CIDR rules; "
       "hostnames cannot be losslessly converted"},
      {R"({"version":"0.9.0-alpha","phase":"provision","containment":"isolation_session","network":{"proxy":{}}})",
       true,
       "Invalid IsolationSession provision request: Invalid configuration at `network.proxy`: unknown field `proxy`, "
       "expected `egress` or `ingress` at line 1 column 97; schema 0.9 migration: IsolationSession requires "
       "network.egress.default, network.ingress.default, and network.ingress.hostLoopback all set to 'allow'; it "
       "does not support proxy configuration"},
      {R"({"version":"0.9.0-alpha","process":{"commandLine":"x"},"network":{"defaultPolicy":"block"}})", false,
       "Configuration parse error: Invalid one-shot request: Invalid configuration at `network.defaultPolicy`: "
       "unknown field `defaultPolicy`, expected `egress` or `ingress` at line 1 column 81; schema 0.9 migration: use "
       "network.egress.default ('allow' or 'deny')"},
      {R"({"version":"0.9.0-alpha","containment":"isolation_session","process":{"commandLine":"x"}})", false,
       "Configuration parse error: Invalid one-shot request: IsolationSession requires an explicit network policy "
       "with network.egress.default=allow, network.ingress.default=allow, and network.ingress.hostLoopback=allow, "
       "without rules or runtimeConfig.networkProxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Logger logger;
    auto parsed = config_parser::parse_exact_sarn_request_json(c.text, logger);
    if (c.sarn) {
      ASSERT_TRUE(std::holds_alternative<SarnError>(parsed));
      EXPECT_EQ(std::get<SarnError>(parsed).code, kost_common::SarnErrorCode::MalformedRequest);
      EXPECT_EQ(std::get<SarnError>(parsed).message, c.message);
      EXPECT_FALSE(std::get<SarnError>(parsed).detail);
    } else {
      ASSERT_TRUE(std::holds_alternative<KostError>(parsed));
      EXPECT_EQ(std::get<KostError>(parsed).display(), c.message);
    }
  }
}

// The families 0.6.0-alpha to 0.8.0-alpha know one-shot requests only: no
// phase is probed, nothing is checked between reading and adapting, and a
// reading failure is shown without a request label or migration hint.
TEST(ParseExactSarnRequestJson, OneShotFamiliesReadAdaptAndNormalise) {
  using kost_common::models::contract_v0_6_0_alpha;
  using kost_common::models::contract_v0_7_0_alpha;
  using kost_common::models::contract_v0_8_0_alpha;
  Logger logger;
  const struct {
    const char* text;
    kost_common::models::ContractVersion version;
  } loads[] = {
      {R"({"version":"0.6.0-alpha","containment":"bubblewrap","process":{"commandLine":"echo hi"}})",
       contract_v0_6_0_alpha},
      {R"({"version":"0.7.0-alpha","containment":"seatbelt","process":{"commandLine":"echo hi"},)"
       R"("seatbelt":{"launchMethod":"open"}})",
       contract_v0_7_0_alpha},
      {R"({"version":"0.8.0-alpha","containment":"macos_sandbox","process":{"commandLine":"echo hi"},)"
       R"("network":{"defaultPolicy":"block","allowedHosts":["a.test"],"proxy":{"builtinTestServer":true}}})",
       contract_v0_8_0_alpha},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.text);
    auto parsed = config_parser::parse_exact_sarn_request_json(load.text, logger);
    ASSERT_TRUE(std::holds_alternative<ExecutionRequest>(parsed));
    const auto& request = std::get<ExecutionRequest>(parsed);
    EXPECT_EQ(request.script, "echo hi");
    EXPECT_EQ(request.contract_version, load.version);
    EXPECT_FALSE(request.default_env_rules);
    EXPECT_EQ(request.strict_network_schema, load.version == contract_v0_8_0_alpha);
  }
  auto terminal = config_parser::parse_exact_sarn_request_json(loads[1].text, logger);
  EXPECT_EQ(std::get<ExecutionRequest>(terminal).seatbelt->launchMethod, kost_common::models::LaunchMethod::open);
  auto test_server = config_parser::parse_exact_sarn_request_json(loads[2].text, logger);
  EXPECT_TRUE(std::get<ExecutionRequest>(test_server).policy.proxy.builtin_test_server);

  const std::pair<const char*, const char*> failures[] = {
      {R"({"version":"0.6.0-alpha"})",
       "Configuration parse error: Invalid configuration: missing field `process` at line 1 column 25"},
      {R"({"version":"0.6.0-alpha","process":{"commandLine":"x"},"seatbelt":{}})",
       "Configuration parse error: Invalid configuration at `seatbelt`: unknown field `seatbelt`, expected one of "
       "`version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, `fallback`, `network`, `ui`, "
       "`appContainer`, `processContainer`, `lxc` at line 1 column 65"},
      {R"({"version":"0.7.0-alpha","phase":"start","process":{"commandLine":"x"}})",
       "Configuration parse error: Invalid configuration at `phase`: unknown field `phase`, expected one of "
       "`$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
       "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt` at line "
       "1 column 32"},
      {R"({"version":"0.7.0-alpha","process":{"commandLine":"x"},"network":{"egress":{}}})",
       "Configuration parse error: Invalid configuration at `network.egress`: unknown field `egress`, expected one "
       "of `defaultPolicy`, `enforcementMode`, `allowedHosts`, `blockedHosts`, `allowLocalNetwork`, `proxy` at line "
       "1 column 74"},
      {R"({"version":"0.8.0-alpha","process":{"commandLine":"x"},"network":{"proxy":{"url":"a","localhost":1}}})",
       // A second key is a syntax error, shown without its path.
       "Configuration parse error: Invalid JSON syntax: expected value at line 1 column 84"},
      {R"({"version":"0.8.0-alpha","process":{"commandLine":"x"},)"
       R"("network":{"allowedHosts":[],"egress":{"default":"allow"}}})",
       "Configuration parse error: network configuration cannot mix defaultPolicy, enforcementMode, "
       "allowLocalNetwork, allowedHosts, blockedHosts, or proxy with egress, ingress, runtimeConfig, or "
       "processContainer.network"},
  };
  for (const auto& [text, message] : failures) {
    SCOPED_TRACE(text);
    auto parsed = config_parser::parse_exact_sarn_request_json(text, logger);
    ASSERT_TRUE(std::holds_alternative<KostError>(parsed));
    EXPECT_EQ(std::get<KostError>(parsed).display(), message);
  }
}

// 0.9.0-alpha requests take the same road as those of 0.10.0-alpha, with
// their own readers, adapters and migration hints.
TEST(ParseExactSarnRequestJson, V0_9RequestsLoadLikeThoseOf0_10) {
  Logger logger;
  auto one_shot = config_parser::parse_exact_sarn_request_json(
      R"({"version":"0.9.0-alpha","containment":"macos_sandbox","process":{"commandLine":"echo hi"}})", logger);
  ASSERT_TRUE(std::holds_alternative<ExecutionRequest>(one_shot));
  const auto& request = std::get<ExecutionRequest>(one_shot);
  EXPECT_EQ(request.script, "echo hi");
  EXPECT_EQ(request.backend, kost_common::models::ContainmentBackend::seatbelt);
  EXPECT_EQ(request.contract_version, kost_common::models::contract_v0_9_0_alpha);
  EXPECT_TRUE(request.default_env_rules);
  EXPECT_TRUE(request.strict_network_schema);

  auto provision = config_parser::parse_exact_sarn_request_json(
      R"({"version":"0.9.0-alpha","phase":"provision","containment":"wslc","wslc":{"provision":{"image":"a"}}})",
      logger);
  ASSERT_TRUE(std::holds_alternative<SarnRequest>(provision));
  const auto& wslc = std::get<SarnRequest>(provision);
  ASSERT_TRUE(std::holds_alternative<op::ProvisionWslc>(wslc.operation));
  EXPECT_EQ(std::get<op::ProvisionWslc>(wslc.operation).provision->image, "a");
  EXPECT_EQ(wslc.request.contract_version, kost_common::models::contract_v0_9_0_alpha);
}

TEST(ExactVersionError, ListsTheRegisteredVersionsWithoutTheOffendingText) {
  EXPECT_EQ(config_parser::exact_version_error(sarn_config_contract::version::UnrecognisedVersion{"9.9"}).message,
            kUnsupported);
}

TEST(LoadOneShotRequest, LogsOneLinePerFailureAndRefusesLifecycleRequests) {
  struct Case {
    std::string source;
    bool base64;
    std::string line;
  };
  const Case cases[] = {
      {"e30", true, "Configuration parse error: Failed to decode base64 configuration"},
      // {"version":"0.10.0-alpha","phase":"stop","sandboxId":"lxc:1"}
      {"eyJ2ZXJzaW9uIjoiMC4xMC4wLWFscGhhIiwicGhhc2UiOiJzdG9wIiwic2FuZGJveElkIjoibHhjOjEifQ==", true,
       "Configuration parse error: expected a one-shot request, got a state-aware lifecycle request"},
      // {"version":"0.10.0-alpha","phase":"start"}
      {"eyJ2ZXJzaW9uIjoiMC4xMC4wLWFscGhhIiwicGhhc2UiOiJzdGFydCJ9", true,
       "Configuration parse error: malformed_request: Invalid start request: Invalid configuration: missing field "
       "`sandboxId` at line 1 column 42"},
  };
  for (const Case& c : cases) {
    Logger logger;
    auto loaded = config_parser::load_one_shot_request(c.source, logger, c.base64);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().display(), c.line);
    EXPECT_EQ(logger.captured(), c.line + "\n");
  }
}

TEST(LoadOneShotRequest, SuccessLogsNothingOfItsOwn) {
  Logger logger;
  // {"version":"0.10.0-alpha","containment":"lxc","process":{"commandLine":"true"}}
  auto loaded = config_parser::load_one_shot_request(
      "eyJ2ZXJzaW9uIjoiMC4xMC4wLWFscGhhIiwiY29udGFpbm1lbnQiOiJseGMiLCJwcm9jZXNzIjp7ImNvbW1hbmRMaW5lIjoidHJ1ZSJ9fQ==",
      logger, true);
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->script, "true");
  EXPECT_EQ(logger.captured(), "");
}

}  // namespace

namespace {

// The reading entry on its own: the probes stop trailing text before a
// strict read is reached, but the entry refuses it too, without a path.
TEST(ConfigDeserializeFromStr, OnlyWhitespaceMayFollowTheRequest) {
  const auto read = [](std::string_view text) {
    return kost_common::config_deserialize::from_str(
        text, sarn_config_contract::dev::state_aware::stop::read_dev_stop_request);
  };
  const std::string request = R"({"version":"0.10.0-alpha","phase":"stop","sandboxId":"a:b"})";
  EXPECT_TRUE(read(request + " \t\r\n"));
  auto trailing = read(request + " {}");
  ASSERT_FALSE(trailing);
  EXPECT_FALSE(trailing.error().path);
  EXPECT_EQ(trailing.error().display(), "Invalid JSON syntax: trailing characters at line 1 column 61");
}

}  // namespace
