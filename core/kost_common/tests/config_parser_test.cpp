#include "kost_common/config_parser.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/posix/temp_paths.hpp"

namespace kost_common::config_parser {
namespace {

using common_request_ir::CommonRequestIR;
using common_request_ir::IrContainment;
using models::ContainmentBackend;

// A 0.10.0-alpha request with nothing but a command.
CommonRequestIR minimal_ir() {
  CommonRequestIR ir;
  ir.contract_version = models::contract_v0_10_0_alpha;
  ir.strict_network_schema = true;
  ir.default_env_rules = true;
  ir.process = wire::Process{"echo hi", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  return ir;
}

// An older request whose network section is read in the legacy form.
CommonRequestIR legacy_ir(IrContainment containment, wire::Network network) {
  CommonRequestIR ir = minimal_ir();
  ir.contract_version = models::contract_v0_7_0_alpha;
  ir.strict_network_schema = false;
  ir.default_env_rules = false;
  ir.containment = containment;
  ir.network = std::move(network);
  return ir;
}

wire::Network proxy_network(wire::NetworkProxy proxy, models::NetworkPolicy policy = models::NetworkPolicy::allow,
                            models::NetworkEnforcementMode mode = models::NetworkEnforcementMode::capabilities) {
  wire::Network network;
  network.proxy = std::move(proxy);
  network.defaultPolicy = policy;
  network.enforcementMode = mode;
  return network;
}

wire::NetworkProxy url_proxy(std::string url) { return {std::move(url), std::nullopt, std::nullopt}; }
wire::NetworkProxy localhost_proxy() { return {std::nullopt, 3128, std::nullopt}; }
wire::NetworkProxy builtin_proxy() { return {std::nullopt, std::nullopt, true}; }

CommonRequestIR with_paths(std::vector<std::string> readonly) {
  CommonRequestIR ir = minimal_ir();
  ir.filesystem.emplace().readonlyPaths = std::move(readonly);
  return ir;
}

CommonRequestIR with_capabilities(std::vector<std::string> capabilities) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::processcontainer;
  ir.process_container.emplace().capabilities = std::move(capabilities);
  return ir;
}

CommonRequestIR with_capture_path(std::string path) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::processcontainer;
  ir.process_container.emplace().captureDenials = wire::CaptureDenials{std::move(path), std::nullopt, std::nullopt};
  return ir;
}

CommonRequestIR with_port_mappings(std::vector<wire::PortMapping> mappings) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::wslc;
  ir.wslc.emplace().portMappings = std::move(mappings);
  return ir;
}

// A directory made for the test program and removed after it.
const support::posix::TempDir& temp_dir() {
  static const support::posix::TempDir dir = support::posix::TempDir::create("kost_common_paths_").value();
  return dir;
}

struct FailureCase {
  const char* name;
  std::function<CommonRequestIR()> ir;
  std::function<std::string()> message;
  bool logged;
  bool require_command = true;
  bool wslc_exec = false;
};

class NormalizeFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NormalizeFailureTest, FailsWithExactMessage) {
  const auto& c = GetParam();
  Logger logger;
  const auto result = normalize_common_request_ir(c.ir(), logger, c.require_command, c.wslc_exec);
  ASSERT_FALSE(result.has_value());
  const std::string message = c.message();
  EXPECT_EQ(result.error(), KostError::config_parse(message));
  EXPECT_EQ(logger.captured(), c.logged ? message + "\n" : "");
}

const std::string kWslcHostFiltering =
    "WSLc: per-host egress filtering (allowedHosts with defaultPolicy='block', or blockedHosts with "
    "defaultPolicy='allow') is not supported. A WSLc container has no CAP_NET_ADMIN for in-container iptables, and "
    "VM-level enforcement is not available without breaking other security guarantees (e.g. MDE). Use "
    "network.proxy (defaultPolicy='allow') for cooperative host filtering, or remove the host lists.";
const std::string kCredentials =
    "network.proxy.url must not carry credentials ('http://***@proxy.corp:3128'). LXC and Bubblewrap pass the proxy "
    "URL to the sandbox helper as a command-line argument (lxc-attach --set-var, bwrap --setenv), and process "
    "arguments are world-readable through /proc/<pid>/cmdline, so the password would be visible to every local user "
    "while the command runs. Use a proxy that does not require inline credentials, or supply them to the proxy "
    "itself rather than through the URL.";

INSTANTIATE_TEST_SUITE_P(
    Messages, NormalizeFailureTest,
    ::testing::Values(
        FailureCase{"PhaseOnOneShot",
                    [] {
                      auto ir = minimal_ir();
                      ir.phase = common_request_ir::IrPhase::exec;
                      return ir;
                    },
                    [] { return "'phase' is only valid on state-aware lifecycle requests"; }, false},
        FailureCase{"SandboxIdOnOneShot",
                    [] {
                      auto ir = minimal_ir();
                      ir.sandbox_id = "wsb:1";
                      return ir;
                    },
                    [] { return "'sandboxId' is only valid on state-aware lifecycle requests"; }, false},
        FailureCase{"ProcessRequired",
                    [] {
                      auto ir = minimal_ir();
                      ir.process.reset();
                      return ir;
                    },
                    [] { return "'process' section is required"; }, false},
        FailureCase{"CommandLineMissing",
                    [] {
                      auto ir = minimal_ir();
                      ir.process->commandLine.reset();
                      return ir;
                    },
                    [] { return "Missing required field: process.commandLine"; }, false},
        FailureCase{"CommandLineEmpty",
                    [] {
                      auto ir = minimal_ir();
                      ir.process->commandLine = "";
                      return ir;
                    },
                    [] { return "process.commandLine cannot be empty"; }, false},
        FailureCase{"CommandLineNulEvenWithoutRequiredCommand",
                    [] {
                      auto ir = minimal_ir();
                      ir.process->commandLine = std::string("echo\0hi", 7);
                      return ir;
                    },
                    [] { return "process.commandLine must not contain null bytes"; }, false, false},
        FailureCase{"UnrelatedBackendSection",
                    [] {
                      auto ir = minimal_ir();
                      ir.containment = IrContainment::seatbelt;
                      ir.process_container.emplace();
                      ir.hyperlight.emplace();
                      return ir;
                    },
                    [] {
                      return "Multiple containment backends configured: 'containment' is 'seatbelt' (allows the "
                             "'seatbelt' section), but the config also includes unrelated backend section(s): "
                             "processContainer, hyperlight. Only one backend section is allowed; remove the unused "
                             "section(s).";
                    },
                    false},
        FailureCase{"BackendWithoutSection",
                    [] {
                      auto ir = minimal_ir();
                      ir.containment = IrContainment::vm;
                      ir.process_container.emplace();
                      return ir;
                    },
                    [] {
                      return "Multiple containment backends configured: 'containment' is 'vm' (no per-backend "
                             "section is defined for this backend), but the config includes backend section(s): "
                             "processContainer. Only one backend section is allowed; remove the unused section(s).";
                    },
                    false},
        FailureCase{"CapabilityWithComma",
                    [] {
                      return with_capabilities({"learningModeLogging", "a,b"});
                    },
                    [] {
                      return "processContainer.capabilities entry 'a,b' must not contain a comma; provide multiple "
                             "capabilities as separate JSON array entries";
                    },
                    true},
        FailureCase{"ReservedCapability",
                    [] {
                      return with_capabilities({"internetClient", "LearningModeLOGGING"});
                    },
                    [] {
                      return "processContainer.capabilities must not include reserved learning-mode capability "
                             "'LearningModeLOGGING'; use processContainer.learningMode for deny-and-record mode or "
                             "--audit for permissive mode";
                    },
                    true},
        FailureCase{"CaptureRelativePath", [] { return with_capture_path("denials.log"); },
                    [] { return "processContainer.captureDenials.outputPath must be an absolute path: 'denials.log'"; },
                    true},
        FailureCase{
            "CaptureRootPath", [] { return with_capture_path("/"); },
            [] { return "processContainer.captureDenials.outputPath must name a file, not a directory root: '/'"; },
            true},
        FailureCase{"CaptureMissingParent", [] { return with_capture_path(temp_dir().path() + "/missing/x.log/"); },
                    [] {
                      return "processContainer.captureDenials.outputPath parent directory does not exist: '" +
                             temp_dir().path() + "/missing'";
                    },
                    true},
        FailureCase{"CaptureParentWithNulIsNotTheShorterDirectory",
                    [] { return with_capture_path(temp_dir().path() + std::string("\0junk/x.log", 11)); },
                    [] {
                      return "processContainer.captureDenials.outputPath parent directory does not exist: '" +
                             temp_dir().path() + "\\u{0}junk'";
                    },
                    true},
        FailureCase{"CaptureExistingDirectory", [] { return with_capture_path(temp_dir().path() + "/"); },
                    [] {
                      return "processContainer.captureDenials.outputPath must name a file, not an existing "
                             "directory: '" +
                             temp_dir().path() + "/'";
                    },
                    true},
        FailureCase{"BlankPath",
                    [] {
                      return with_paths({"/ok", " "});
                    },
                    [] { return "Filesystem path is empty"; }, false},
        FailureCase{"NulInPath", [] { return with_paths({std::string("/a\0b", 4)}); },
                    [] { return "Filesystem path '/a\\u{0}b' contains an embedded NUL character"; }, false},
        FailureCase{"QuoteInPath", [] { return with_paths({"/a\"b\n"}); },
                    [] { return "Filesystem path '/a\"b\\n' contains invalid character '\"'"; }, false},
        FailureCase{"ProxyOnVm",
                    [] { return legacy_ir(IrContainment::vm, proxy_network(url_proxy("http://proxy.corp:3128"))); },
                    [] {
                      return "Network proxy is only supported with the 'processcontainer', 'bubblewrap', 'lxc', "
                             "'seatbelt', or 'wslc' containment backends";
                    },
                    true},
        FailureCase{"WslcLocalhostProxy",
                    [] { return legacy_ir(IrContainment::wslc, proxy_network(localhost_proxy())); },
                    [] {
                      return "WSLc: network.proxy must use the 'url' form pointing at a routable proxy (e.g. "
                             "\"url\": \"http://proxy.example.com:8080\"). The 'localhost' and 'builtinTestServer' "
                             "forms are not supported because a WSLc container runs in its own network namespace and "
                             "cannot reach a host-loopback proxy.";
                    },
                    true},
        FailureCase{"WslcHostListWithoutProxy",
                    [] {
                      wire::Network network;
                      network.defaultPolicy = models::NetworkPolicy::block;
                      network.allowedHosts = std::vector<std::string>{"a.example"};
                      return legacy_ir(IrContainment::wslc, network);
                    },
                    [] { return kWslcHostFiltering; }, true},
        FailureCase{"WslcExecHostListEvenWithProxy",
                    [] {
                      auto network = proxy_network(url_proxy("http://proxy.corp:3128"));
                      network.blockedHosts = std::vector<std::string>{"b.example"};
                      return legacy_ir(IrContainment::wslc, network);
                    },
                    [] { return kWslcHostFiltering; }, true, true, true},
        FailureCase{"WslcProxyNeedsAllow",
                    [] {
                      return legacy_ir(IrContainment::wslc, proxy_network(url_proxy("http://proxy.corp:3128"),
                                                                          models::NetworkPolicy::block));
                    },
                    [] {
                      return "WSLc: network.proxy requires network.defaultPolicy='allow' and no "
                             "allowedHosts/blockedHosts. A WSLc container reaches the proxy only with outbound "
                             "networking enabled, and host lists are enforced by the proxy, not forwarded to it.";
                    },
                    true},
        FailureCase{"WslcLocalNetwork",
                    [] {
                      wire::Network network;
                      network.allowLocalNetwork = true;
                      return legacy_ir(IrContainment::wslc, network);
                    },
                    [] {
                      return "WSLc: network.allowLocalNetwork=true is not supported. A WSLc container runs in the "
                             "NAT'd WSL2 VM and SARN does not honor a blanket inbound-listen grant; expose specific "
                             "ports with wslc.portMappings instead.";
                    },
                    true},
        FailureCase{"LxcBuiltinProxy", [] { return legacy_ir(IrContainment::lxc, proxy_network(builtin_proxy())); },
                    [] { return "LXC: network.proxy.builtinTestServer is not supported; use network.proxy.url"; },
                    true},
        FailureCase{"LxcLocalhostProxy", [] { return legacy_ir(IrContainment::lxc, proxy_network(localhost_proxy())); },
                    [] {
                      return "LXC: network.proxy.localhost is not reachable from the container network namespace "
                             "(127.0.0.1 is the container loopback); use network.proxy.url with a host routable from "
                             "inside the container";
                    },
                    true},
        FailureCase{"LxcLoopbackUrl",
                    [] { return legacy_ir(IrContainment::lxc, proxy_network(url_proxy("http://127.9.0.1:3128"))); },
                    [] {
                      return "network.proxy.url host is a loopback address (127.0.0.0/8, ::1, or localhost), which "
                             "names the container's own network-namespace loopback rather than the host; use a proxy "
                             "host routable from inside the container";
                    },
                    true},
        FailureCase{"LxcProxyNeedsFirewall",
                    [] { return legacy_ir(IrContainment::lxc, proxy_network(url_proxy("http://proxy.corp:3128"))); },
                    [] {
                      return "LXC: network.proxy requires network.enforcementMode='firewall' or 'both'. Under the "
                             "default 'capabilities' mode no iptables rules are installed, so the proxy environment "
                             "variables would be injected while direct egress stayed unrestricted -- any client that "
                             "ignores HTTP_PROXY would bypass the proxy entirely.";
                    },
                    true},
        FailureCase{"LxcProxyCredentials",
                    [] {
                      return legacy_ir(IrContainment::lxc, proxy_network(url_proxy("http://user:pw@proxy.corp:3128"),
                                                                         models::NetworkPolicy::allow,
                                                                         models::NetworkEnforcementMode::firewall));
                    },
                    [] { return kCredentials; }, true},
        FailureCase{"BubblewrapProxyFirewall",
                    [] {
                      return legacy_ir(IrContainment::bubblewrap,
                                       proxy_network(builtin_proxy(), models::NetworkPolicy::allow,
                                                     models::NetworkEnforcementMode::both));
                    },
                    [] {
                      return "Bubblewrap: network.proxy cannot be combined with network.enforcementMode='firewall' "
                             "or 'both'. The cooperative env-var proxy enforces hosts at the proxy layer; "
                             "iptables-based enforcement requires privilege and is mutually exclusive.";
                    },
                    false},
        FailureCase{"BubblewrapProxyCredentials",
                    [] {
                      return legacy_ir(IrContainment::bubblewrap,
                                       proxy_network(url_proxy("http://user:pw@proxy.corp:3128")));
                    },
                    [] { return kCredentials; }, true},
        FailureCase{"BubblewrapExternalProxyWithBlock",
                    [] {
                      return legacy_ir(IrContainment::bubblewrap,
                                       proxy_network(localhost_proxy(), models::NetworkPolicy::block));
                    },
                    [] {
                      return "Bubblewrap: an external network.proxy (url/localhost) cannot be combined with "
                             "allowedHosts, blockedHosts, or defaultPolicy='block'. The external proxy is expected to "
                             "enforce its own host policy; SARN does not forward host lists to it. Use "
                             "'network.proxy.builtinTestServer: true' (testing only) for SARN-enforced host "
                             "filtering, or remove the host policy.";
                    },
                    false},
        FailureCase{"WindowsPortZero",
                    [] {
                      return with_port_mappings({{80, 8080, std::nullopt}, {0, 1, std::nullopt}});
                    },
                    [] { return "wslc.portMappings[1]: 'windowsPort' must be > 0"; }, false},
        FailureCase{"ContainerPortZero",
                    [] {
                      return with_port_mappings({{80, 0, std::nullopt}});
                    },
                    [] { return "wslc.portMappings[0]: 'containerPort' must be > 0"; }, false},
        FailureCase{"DuplicateWindowsPort",
                    [] {
                      return with_port_mappings({{80, 1, std::nullopt},
                                                 {81, 2, wire::TransportProtocol::tcp},
                                                 {80, 3, wire::TransportProtocol::tcp}});
                    },
                    [] { return "wslc.portMappings: duplicate windowsPort 80 for protocol 'tcp'"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeTest, MinimalRequestDefaults) {
  Logger logger;
  const auto result = normalize_common_request_ir(minimal_ir(), logger, true, false);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const models::ExecutionRequest& r = *result;
  EXPECT_EQ(r.backend, ContainmentBackend::seatbelt);
  EXPECT_EQ(r.contract_version, models::contract_v0_10_0_alpha);
  EXPECT_EQ(r.container_name, "");
  EXPECT_EQ(r.script, "echo hi");
  EXPECT_EQ(r.working_directory, "");
  EXPECT_FALSE(r.env.has_value());
  EXPECT_FALSE(r.inherit_default_env);
  EXPECT_TRUE(r.default_env_rules);
  EXPECT_EQ(r.timeout_ms, 0u);
  EXPECT_EQ(r.lifecycle, (models::LifecycleConfig{true, false}));
  EXPECT_EQ(r.lxc, (models::LxcConfig{"", ""}));
  EXPECT_FALSE(r.seatbelt.has_value());
  EXPECT_FALSE(r.wslc.has_value());
  EXPECT_FALSE(r.windows_sandbox.has_value());
  EXPECT_FALSE(r.hyperlight_runtime.has_value());
  EXPECT_FALSE(r.telemetry.has_value());
  EXPECT_FALSE(r.test_message.has_value());
  EXPECT_TRUE(r.strict_network_schema);
  EXPECT_FALSE(r.experimental);
  EXPECT_FALSE(r.allow_testing_features);
  EXPECT_FALSE(r.dry_run);

  const models::ContainerPolicy& p = r.policy;
  EXPECT_FALSE(p.least_privilege_mode);
  EXPECT_TRUE(p.capabilities.empty());
  EXPECT_TRUE(p.readwrite_paths.empty());
  EXPECT_TRUE(p.readonly_paths.empty());
  EXPECT_TRUE(p.enumerate_paths.empty());
  EXPECT_TRUE(p.denied_paths.empty());
  EXPECT_TRUE(p.fallback.allow_dacl_mutation);
  EXPECT_EQ(p.default_network_policy, models::NetworkPolicy::block);
  EXPECT_EQ(p.network_enforcement_mode, models::NetworkEnforcementMode::capabilities);
  EXPECT_FALSE(p.allow_local_network);
  EXPECT_TRUE(p.allowed_hosts.empty());
  EXPECT_TRUE(p.blocked_hosts.empty());
  // Strict schema without a network section: deny in both directions.
  EXPECT_EQ(p.network_egress, models::NetworkEgressPolicy{});
  EXPECT_EQ(p.network_ingress, models::NetworkIngressPolicy{});
  EXPECT_FALSE(p.allowed_proxy_peer.has_value());
  EXPECT_EQ(p.ui, (models::UiPolicy{true, models::ClipboardPolicy::none, false}));
  EXPECT_EQ(p.base_process_ui, (models::BaseProcessUiConfig{"container", false, "none", false}));
  EXPECT_FALSE(p.capture_denials.has_value());
  EXPECT_EQ(p.proxy, models::ProxyConfig{});
  EXPECT_FALSE(p.network_section_present);
  EXPECT_FALSE(p.network_fields_present);
  EXPECT_FALSE(p.runtime_network_proxy);
  EXPECT_FALSE(p.ui_present);
  EXPECT_EQ(logger.captured(), "");
}

TEST(NormalizeTest, SectionsAreCarriedWithTheirDefaults) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::process;
  ir.container_id = "box";
  ir.process = wire::Process{"   ", "/work", std::vector<std::string>{"A=1"}, 1500, true};
  ir.seatbelt = wire::Seatbelt{};
  ir.test = wire::Test{};
  ir.telemetry = wire::Telemetry{true};
  ir.lifecycle = wire::Lifecycle{false, std::nullopt};
  ir.ui = wire::Ui{std::nullopt, true, models::ClipboardPolicy::read};
  ir.fallback = wire::Fallback{false};
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->backend, ContainmentBackend::seatbelt);
  EXPECT_EQ(result->container_name, "box");
  EXPECT_EQ(result->script, "   ");  // a command of blanks is taken as written
  EXPECT_EQ(result->working_directory, "/work");
  EXPECT_EQ(result->env, std::vector<std::string>{"A=1"});
  EXPECT_EQ(result->timeout_ms, 1500u);
  EXPECT_TRUE(result->inherit_default_env);
  EXPECT_EQ(result->seatbelt, models::SeatbeltConfig{});
  EXPECT_TRUE(result->seatbelt->nestedPty);
  EXPECT_EQ(result->test_message, "");
  EXPECT_EQ(result->telemetry, (models::TelemetryConfig{true, "process"}));
  EXPECT_EQ(result->lifecycle, (models::LifecycleConfig{false, false}));
  EXPECT_EQ(result->policy.ui, (models::UiPolicy{true, models::ClipboardPolicy::read, true}));
  EXPECT_TRUE(result->policy.ui_present);
  EXPECT_FALSE(result->policy.fallback.allow_dacl_mutation);
}

TEST(NormalizeTest, ExperimentalSectionsAndTheirDefaults) {
  {
    CommonRequestIR ir = minimal_ir();
    ir.containment = IrContainment::windows_sandbox;
    ir.windows_sandbox = wire::WindowsSandbox{std::nullopt, 5, std::nullopt};
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, true, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->windows_sandbox, (models::WindowsSandboxConfig{"kost-windows-sandbox", 5}));
    EXPECT_EQ(result->backend, ContainmentBackend::windows_sandbox);
  }
  {
    CommonRequestIR ir = minimal_ir();
    ir.containment = IrContainment::windows_sandbox;
    ir.windows_sandbox = wire::WindowsSandbox{7, 5, "pipe"};
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, true, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->windows_sandbox, (models::WindowsSandboxConfig{"pipe", 7}));
  }
  {
    CommonRequestIR ir = minimal_ir();
    ir.containment = IrContainment::hyperlight;
    ir.hyperlight = wire::Hyperlight{};
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, true, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->hyperlight_runtime, models::HyperlightRuntime::agent);
  }
  {
    CommonRequestIR ir = minimal_ir();
    ir.containment = IrContainment::wslc;
    ir.wslc = wire::Wslc{};
    ir.wslc->image = "debian:12";
    ir.wslc->memoryMb = 8589934592ULL;
    ir.wslc->portMappings = std::vector<wire::PortMapping>{{8080, 80, std::nullopt}};
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, true, false);
    ASSERT_TRUE(result.has_value());
    models::WslcConfig expected;
    expected.image = "debian:12";
    expected.memory_mb = 8589934592ULL;
    expected.port_mappings = {{8080, 80, "tcp"}};
    EXPECT_EQ(result->wslc, expected);
  }
}

TEST(NormalizeTest, SeatbeltSectionWithoutContainmentIsAccepted) {
  CommonRequestIR ir = minimal_ir();
  ir.seatbelt = wire::Seatbelt{};
  ir.seatbelt->nestedPty = false;
  ir.seatbelt->launchMethod = models::LaunchMethod::open;
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->backend, ContainmentBackend::seatbelt);
  EXPECT_FALSE(result->seatbelt->nestedPty);
  EXPECT_EQ(result->seatbelt->launchMethod, models::LaunchMethod::open);
}

TEST(NormalizeTest, IsolationSessionAllowsNoBackendSection) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::isolation_session;
  ir.seatbelt = wire::Seatbelt{};
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "Multiple containment backends configured: 'containment' is 'isolation_session' (allows the "
            "'isolationSession' section), but the config also includes unrelated backend section(s): seatbelt. Only "
            "one backend section is allowed; remove the unused section(s).");
}

TEST(NormalizeTest, WithoutRequiredCommandMissingPartsAreEmpty) {
  for (auto process : {std::optional<wire::Process>{}, std::optional<wire::Process>{wire::Process{}},
                       std::optional<wire::Process>{wire::Process{"", "/w", std::nullopt, 9, std::nullopt}}}) {
    CommonRequestIR ir = minimal_ir();
    ir.process = process;
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, false, false);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->script, "");
  }
}

TEST(NormalizeTest, CaptureDenialsModeSwapsLearningCapabilities) {
  struct Case {
    bool learning;
    std::vector<std::string> capabilities;
    std::optional<models::CaptureDenialsMode> mode;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, {}, models::CaptureDenialsMode::allow, {"permissiveLearningMode"}},
      {true, {"internetClient"}, std::nullopt, {"learningModeLogging", "internetClient"}},
      {false, {"internetClient"}, std::nullopt, {"internetClient", "learningModeLogging"}},
      {false, {}, models::CaptureDenialsMode::allow, {"permissiveLearningMode"}},
  };
  for (const auto& c : cases) {
    CommonRequestIR ir = minimal_ir();
    ir.containment = IrContainment::processcontainer;
    auto& section = ir.process_container.emplace();
    section.learningMode = c.learning;
    section.capabilities = c.capabilities;
    section.captureDenials = wire::CaptureDenials{std::nullopt, c.mode, true};
    Logger logger;
    const auto result = normalize_common_request_ir(ir, logger, true, false);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->policy.capabilities, c.expected);
    EXPECT_EQ(result->policy.capture_denials->mode, c.mode.value_or(models::CaptureDenialsMode::block));
    EXPECT_TRUE(result->policy.capture_denials->retain_etl);
  }
}

TEST(NormalizeTest, CaptureDenialsPathInExistingDirectoryIsKept) {
  CommonRequestIR ir = with_capture_path(temp_dir().path() + "/denials.log");
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->policy.capture_denials->output_path, temp_dir().path() + "/denials.log");
}

TEST(NormalizeTest, ProcessContainerSection) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::processcontainer;
  auto& section = ir.process_container.emplace();
  section.leastPrivilege = true;
  section.ui = wire::ProcessContainerUi{wire::ProcessContainerUiIsolation::handles, true, std::nullopt, std::nullopt};
  section.filesystem = wire::ProcessContainerFilesystem{std::vector<std::string>{"/"}};
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->policy.least_privilege_mode);
  EXPECT_EQ(result->policy.base_process_ui, (models::BaseProcessUiConfig{"handles", true, "none", false}));
  EXPECT_EQ(result->policy.enumerate_paths, std::vector<std::string>{"/"});
  EXPECT_EQ(result->backend, ContainmentBackend::processcontainer);
}

TEST(NormalizeTest, BubblewrapBuiltinProxyWithBlockOnlyWarns) {
  Logger logger;
  const auto result = normalize_common_request_ir(
      legacy_ir(IrContainment::bubblewrap, proxy_network(builtin_proxy(), models::NetworkPolicy::block)), logger, true,
      false);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(logger.warnings(),
            std::vector<std::string>{
                "WARNING: Bubblewrap network.proxy with defaultPolicy='block' is cooperative. HTTP_PROXY-aware "
                "clients (curl, requests, etc.) are denied at the proxy, but raw-socket clients that ignore "
                "HTTP_PROXY bypass the proxy and reach the host network. For strict isolation of all clients, remove "
                "network.proxy so --unshare-net applies; for host-list enforcement, add allowedHosts (cooperative "
                "tools only)."});
  EXPECT_EQ(result->backend, ContainmentBackend::bubblewrap);
}

TEST(NormalizeTest, LegacyRulesThatPass) {
  struct Case {
    IrContainment containment;
    wire::Network network;
  };
  auto hosts = [](wire::Network network) {
    network.allowedHosts = std::vector<std::string>{"a.example"};
    return network;
  };
  wire::Network allow_all;
  allow_all.defaultPolicy = models::NetworkPolicy::allow;
  const Case cases[] = {
      {IrContainment::lxc, proxy_network(url_proxy("http://proxy.corp:3128"), models::NetworkPolicy::allow,
                                         models::NetworkEnforcementMode::firewall)},
      {IrContainment::bubblewrap, hosts(proxy_network(builtin_proxy(), models::NetworkPolicy::block))},
      {IrContainment::bubblewrap, proxy_network(url_proxy("http://proxy.corp:3128"))},
      {IrContainment::wslc, proxy_network(url_proxy("http://proxy.corp:3128"))},
      {IrContainment::wslc, hosts(allow_all)},
      {IrContainment::processcontainer, proxy_network(localhost_proxy(), models::NetworkPolicy::block)},
      {IrContainment::vm, hosts(wire::Network{})},
  };
  for (const auto& c : cases) {
    Logger logger;
    const auto result = normalize_common_request_ir(legacy_ir(c.containment, c.network), logger, true, false);
    EXPECT_TRUE(result.has_value()) << common_request_ir::to_text(c.containment) << ": " << result.error().message;
  }
}

TEST(NormalizeTest, DirectionalFormSkipsLegacyRules) {
  // A runtime proxy on wslc would fail the legacy host-list rules; the
  // directional form never reaches them.
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::wslc;
  ir.runtime_config = wire::RuntimeConfig{"http://proxy.corp:3128"};
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, true);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->policy.runtime_network_proxy);
}

TEST(NormalizeTest, NetworkFailurePassesThrough) {
  CommonRequestIR ir = minimal_ir();
  ir.strict_network_schema = false;
  ir.runtime_config = wire::RuntimeConfig{};
  Logger logger;
  const auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "network.egress, network.ingress, runtimeConfig, and processContainer.network require schema version "
            "0.8 or later");
}

class FilesystemPathsTest : public ::testing::Test {
 protected:
  std::string existing(const std::string& name) {
    const std::string path = temp_dir().path() + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path;
  }
};

TEST_F(FilesystemPathsTest, MostRestrictiveListWins) {
  const std::string x = existing("sub");
  models::ContainerPolicy policy;
  policy.readwrite_paths = {x, "/", x};
  policy.readonly_paths = {"/", x};
  policy.enumerate_paths = {"/", "/e"};
  policy.denied_paths = {x};
  Logger logger;
  normalize_filesystem_paths(policy, logger);
  EXPECT_TRUE(policy.readwrite_paths.empty());
  EXPECT_TRUE(policy.readonly_paths.empty());
  EXPECT_EQ(policy.enumerate_paths, (std::vector<std::string>{"/", "/e"}));
  EXPECT_EQ(policy.denied_paths, std::vector<std::string>{x});
  const std::string expected =
      "Filesystem path '" + x +
      "' appears in 'readwritePaths' and 'deniedPaths'; applying most-restrictive intent (denied)\n" +
      "Filesystem path '/' appears in 'filesystem.readwritePaths' and 'processContainer.filesystem.enumeratePaths'; "
      "applying most-restrictive intent (enumerate)\n" +
      "Filesystem path '" + x +
      "' appears in 'readwritePaths' and 'deniedPaths'; applying most-restrictive intent (denied)\n" +
      "Filesystem path '/' appears in 'filesystem.readonlyPaths' and 'processContainer.filesystem.enumeratePaths'; "
      "applying most-restrictive intent (enumerate)\n" +
      "Filesystem path '" + x +
      "' appears in 'readonlyPaths' and 'deniedPaths'; applying most-restrictive intent (denied)\n";
  EXPECT_EQ(logger.captured(), expected);
}

TEST_F(FilesystemPathsTest, ReadonlyAndEnumerateNotesAndMissingPathWarnings) {
  const std::string missing = temp_dir().path() + "/nope";
  models::ContainerPolicy policy;
  policy.readwrite_paths = {"/", missing};
  policy.readonly_paths = {"/"};
  policy.enumerate_paths = {missing + "\t"};
  policy.denied_paths = {missing + "\t", missing};
  Logger logger;
  normalize_filesystem_paths(policy, logger);
  EXPECT_EQ(policy.readwrite_paths, std::vector<std::string>{});
  EXPECT_EQ(policy.readonly_paths, std::vector<std::string>{"/"});
  EXPECT_TRUE(policy.enumerate_paths.empty());
  EXPECT_EQ(logger.captured(),
            "Filesystem path '/' appears in 'readwritePaths' and 'readonlyPaths'; applying most-restrictive intent "
            "(readonly)\n"
            "Filesystem path '" +
                missing +
                "' appears in 'readwritePaths' and 'deniedPaths'; applying "
                "most-restrictive intent (denied)\n"
                "Filesystem path '" +
                missing +
                "\\t' appears in 'processContainer.filesystem.enumeratePaths' and "
                "'filesystem.deniedPaths'; applying most-restrictive intent (denied)\n"
                "WARNING: filesystem path '" +
                missing +
                "\\t' (in 'deniedPaths') does not exist on the host; the "
                "backend may fail at mount time\n"
                "WARNING: filesystem path '" +
                missing +
                "' (in 'deniedPaths') does not exist on the host; the "
                "backend may fail at mount time\n");
}

TEST_F(FilesystemPathsTest, ValidationOrderIsReadonlyReadwriteEnumerateDenied) {
  CommonRequestIR ir = minimal_ir();
  ir.containment = IrContainment::processcontainer;
  ir.filesystem = wire::Filesystem{std::vector<std::string>{"/rw\""}, std::vector<std::string>{"/ro\""},
                                   std::vector<std::string>{""}};
  ir.process_container.emplace().filesystem = wire::ProcessContainerFilesystem{std::vector<std::string>{"\""}};
  Logger logger;
  auto result = normalize_common_request_ir(ir, logger, true, false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "Filesystem path '/ro\"' contains invalid character '\"'");
}

// Long lists are looked up through an index rather than searched: the
// outcome is the same as a plain search, for paths alike in length and ending
// too, and however short.
TEST_F(FilesystemPathsTest, LongListsFilterAsAPlainSearchDoes) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back("/srv/" + std::to_string(i) + "/same-ending");  // same last eight bytes
    names.push_back("/" + std::to_string(i));                       // shorter than eight bytes
  }
  models::ContainerPolicy policy;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 3 == 0) policy.denied_paths.push_back(names[i]);
    if (i % 2 == 0) policy.readonly_paths.push_back(names[i]);
    policy.readwrite_paths.push_back(names[i]);
  }
  const auto named = [](const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
  };
  std::vector<std::string> readwrite;
  std::vector<std::string> readonly;
  for (const auto& path : policy.readwrite_paths) {
    if (!named(policy.denied_paths, path) && !named(policy.readonly_paths, path)) readwrite.push_back(path);
  }
  for (const auto& path : policy.readonly_paths) {
    if (!named(policy.denied_paths, path)) readonly.push_back(path);
  }
  ASSERT_FALSE(readwrite.empty());
  ASSERT_FALSE(readonly.empty());
  Logger logger;
  normalize_filesystem_paths(policy, logger);
  EXPECT_EQ(policy.readwrite_paths, readwrite);
  EXPECT_EQ(policy.readonly_paths, readonly);
}

TEST(ValidatePathsTest, NulAndQuoteAreFoundAtAnyPlace) {
  for (std::size_t at = 0; at < 20; ++at) {
    SCOPED_TRACE(at);
    std::string path(20, 'a');
    path[at] = '"';
    auto quote = validate_paths({"/ok", path});
    ASSERT_FALSE(quote.has_value());
    EXPECT_NE(quote.error().message.find("contains invalid character"), std::string::npos);
    path[at] = '\0';
    auto nul = validate_paths({path});
    ASSERT_FALSE(nul.has_value());
    EXPECT_NE(nul.error().message.find("contains an embedded NUL character"), std::string::npos);
  }
  EXPECT_TRUE(validate_paths({"/\x01\xA2\xE2\x80\xA2/\x7F"}).has_value());
}

TEST(ValidatePathsTest, UnicodeBlankIsEmptyAndOrdinaryPathsPass) {
  EXPECT_FALSE(validate_paths({"\xE2\x80\x83"}).has_value());  // EM SPACE
  EXPECT_TRUE(validate_paths({"/a b", "relative", "/\xC3\xA9"}).has_value());
  EXPECT_TRUE(validate_paths({}).has_value());
}

}  // namespace
}  // namespace kost_common::config_parser
