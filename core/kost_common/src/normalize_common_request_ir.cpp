#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kost_common/config_parser.hpp"
#include "kost_common/network_parser.hpp"
#include "kost_common/proxy_env.hpp"
#include "support/text/escape.hpp"

namespace kost_common::config_parser {

namespace {

using common_request_ir::CommonRequestIR;
using common_request_ir::IrContainment;
using common_request_ir::IrPhase;
using models::CaptureDenialsMode;
using models::ContainmentBackend;
using models::ExecutionRequest;
using models::NetworkPolicy;

constexpr std::string_view kLearningModeLogging = "learningModeLogging";
constexpr std::string_view kPermissiveLearningMode = "permissiveLearningMode";

constexpr std::string_view kProxyBackendUnsupported =
    "Network proxy is only supported with the 'processcontainer', 'bubblewrap', 'lxc', 'seatbelt', or 'wslc' "
    "containment backends";
constexpr std::string_view kWslcProxyNeedsUrl =
    "WSLc: network.proxy must use the 'url' form pointing at a routable proxy (e.g. \"url\": "
    "\"http://proxy.example.com:8080\"). The 'localhost' and 'builtinTestServer' forms are not supported because a "
    "WSLc container runs in its own network namespace and cannot reach a host-loopback proxy.";
constexpr std::string_view kWslcHostFiltering =
    "WSLc: per-host egress filtering (allowedHosts with defaultPolicy='block', or blockedHosts with "
    "defaultPolicy='allow') is not supported. A WSLc container has no CAP_NET_ADMIN for in-container iptables, and "
    "VM-level enforcement is not available without breaking other security guarantees (e.g. MDE). Use "
    "network.proxy (defaultPolicy='allow') for cooperative host filtering, or remove the host lists.";
constexpr std::string_view kWslcProxyNeedsAllow =
    "WSLc: network.proxy requires network.defaultPolicy='allow' and no allowedHosts/blockedHosts. A WSLc container "
    "reaches the proxy only with outbound networking enabled, and host lists are enforced by the proxy, not "
    "forwarded to it.";
constexpr std::string_view kWslcLocalNetwork =
    "WSLc: network.allowLocalNetwork=true is not supported. A WSLc container runs in the NAT'd WSL2 VM and SARN "
    "does not honor a blanket inbound-listen grant; expose specific ports with wslc.portMappings instead.";
constexpr std::string_view kLxcBuiltinProxy =
    "LXC: network.proxy.builtinTestServer is not supported; use network.proxy.url";
constexpr std::string_view kLxcLocalhostProxy =
    "LXC: network.proxy.localhost is not reachable from the container network namespace (127.0.0.1 is the "
    "container loopback); use network.proxy.url with a host routable from inside the container";
constexpr std::string_view kLxcLoopbackUrl =
    "network.proxy.url host is a loopback address (127.0.0.0/8, ::1, or localhost), which names the container's "
    "own network-namespace loopback rather than the host; use a proxy host routable from inside the container";
constexpr std::string_view kLxcProxyNeedsFirewall =
    "LXC: network.proxy requires network.enforcementMode='firewall' or 'both'. Under the default 'capabilities' "
    "mode no iptables rules are installed, so the proxy environment variables would be injected while direct "
    "egress stayed unrestricted -- any client that ignores HTTP_PROXY would bypass the proxy entirely.";
constexpr std::string_view kBubblewrapProxyFirewall =
    "Bubblewrap: network.proxy cannot be combined with network.enforcementMode='firewall' or 'both'. The "
    "cooperative env-var proxy enforces hosts at the proxy layer; iptables-based enforcement requires privilege "
    "and is mutually exclusive.";
constexpr std::string_view kBubblewrapCooperativeWarning =
    "WARNING: Bubblewrap network.proxy with defaultPolicy='block' is cooperative. HTTP_PROXY-aware clients (curl, "
    "requests, etc.) are denied at the proxy, but raw-socket clients that ignore HTTP_PROXY bypass the proxy and "
    "reach the host network. For strict isolation of all clients, remove network.proxy so --unshare-net applies; "
    "for host-list enforcement, add allowedHosts (cooperative tools only).";
constexpr std::string_view kBubblewrapExternalProxy =
    "Bubblewrap: an external network.proxy (url/localhost) cannot be combined with allowedHosts, blockedHosts, or "
    "defaultPolicy='block'. The external proxy is expected to enforce its own host policy; SARN does not forward "
    "host lists to it. Use 'network.proxy.builtinTestServer: true' (testing only) for SARN-enforced host "
    "filtering, or remove the host policy.";

KostError refused(std::string_view message) { return KostError::config_parse(std::string(message)); }

KostError logged(Logger& logger, std::string_view message) {
  logger.log_line(message);
  return refused(message);
}

std::string shown(std::string_view value) { return support::text::escape_control_characters(value); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string join(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

struct BackendChoice {
  ContainmentBackend backend;
  std::optional<std::string_view> allowed_section;
};

BackendChoice choose_backend(std::optional<IrContainment> containment) {
  if (!containment) return {ContainmentBackend::seatbelt, "seatbelt"};
  switch (*containment) {
    case IrContainment::process:
    case IrContainment::seatbelt:
      return {ContainmentBackend::seatbelt, "seatbelt"};
    case IrContainment::processcontainer:
      return {ContainmentBackend::processcontainer, "processContainer"};
    case IrContainment::vm:
      return {ContainmentBackend::vm, std::nullopt};
    case IrContainment::windows_sandbox:
      return {ContainmentBackend::windows_sandbox, "windowsSandbox"};
    case IrContainment::lxc:
      return {ContainmentBackend::lxc, "lxc"};
    case IrContainment::microvm:
      return {ContainmentBackend::microvm, std::nullopt};
    case IrContainment::hyperlight:
      return {ContainmentBackend::hyperlight, "hyperlight"};
    case IrContainment::wslc:
      return {ContainmentBackend::wslc, "wslc"};
    case IrContainment::isolation_session:
      return {ContainmentBackend::isolation_session, "isolationSession"};
    case IrContainment::bubblewrap:
      return {ContainmentBackend::bubblewrap, std::nullopt};
  }
  return {ContainmentBackend::seatbelt, "seatbelt"};
}

support::Result<void, KostError> check_backend_sections(const CommonRequestIR& ir, const BackendChoice& choice) {
  std::vector<std::string_view> present;
  if (ir.process_container) present.push_back("processContainer");
  if (ir.lxc) present.push_back("lxc");
  if (ir.wslc) present.push_back("wslc");
  if (ir.seatbelt) present.push_back("seatbelt");
  if (ir.windows_sandbox) present.push_back("windowsSandbox");
  if (ir.hyperlight) present.push_back("hyperlight");

  std::vector<std::string_view> unrelated;
  for (const auto name : present) {
    if (name != choice.allowed_section) unrelated.push_back(name);
  }
  if (unrelated.empty()) return {};

  const std::string backend(models::to_text(choice.backend));
  if (choice.allowed_section) {
    return std::unexpected(KostError::config_parse(
        "Multiple containment backends configured: 'containment' is '" + backend + "' (allows the '" +
        std::string(*choice.allowed_section) +
        "' section), but the config also includes unrelated backend section(s): " + join(unrelated) +
        ". Only one backend section is allowed; remove the unused section(s)."));
  }
  return std::unexpected(KostError::config_parse(
      "Multiple containment backends configured: 'containment' is '" + backend +
      "' (no per-backend section is defined for this backend), but the config includes backend section(s): " +
      join(unrelated) + ". Only one backend section is allowed; remove the unused section(s)."));
}

// Moves the process's texts into the request; the section is not read again.
support::Result<void, KostError> apply_process(CommonRequestIR& ir, bool require_command, ExecutionRequest& request) {
  if (!ir.process) {
    if (require_command) return std::unexpected(refused("'process' section is required"));
    return {};
  }
  wire::Process& process = *ir.process;
  if (!process.commandLine) {
    if (require_command) return std::unexpected(refused("Missing required field: process.commandLine"));
  } else if (process.commandLine->empty()) {
    if (require_command) return std::unexpected(refused("process.commandLine cannot be empty"));
  } else if (process.commandLine->find('\0') != std::string::npos) {
    return std::unexpected(refused("process.commandLine must not contain null bytes"));
  } else {
    request.script = std::move(*process.commandLine);
  }
  if (process.cwd) request.working_directory = std::move(*process.cwd);
  request.env = std::move(process.env);
  request.timeout_ms = process.timeout.value_or(0);
  request.inherit_default_env = process.inheritDefaultEnv.value_or(false);
  return {};
}

void remove_ignoring_case(std::vector<std::string>& capabilities, std::string_view name) {
  std::erase_if(capabilities, [&](const std::string& entry) { return equals_ignoring_ascii_case(entry, name); });
}

void append_unless_present(std::vector<std::string>& capabilities, std::string_view name) {
  const bool present = std::any_of(capabilities.begin(), capabilities.end(),
                                   [&](const std::string& entry) { return equals_ignoring_ascii_case(entry, name); });
  if (!present) capabilities.emplace_back(name);
}

support::Result<void, KostError> apply_process_container(const wire::ProcessContainer& section,
                                                         models::ContainerPolicy& policy, Logger& logger) {
  if (section.leastPrivilege) policy.least_privilege_mode = *section.leastPrivilege;
  if (section.learningMode.value_or(false)) policy.capabilities.emplace_back(kLearningModeLogging);

  if (section.capabilities) {
    for (const auto& entry : *section.capabilities) {
      if (entry.find(',') != std::string::npos) {
        return std::unexpected(logged(logger, "processContainer.capabilities entry '" + shown(entry) +
                                                  "' must not contain a comma; provide multiple capabilities as "
                                                  "separate JSON array entries"));
      }
    }
    for (const auto& entry : *section.capabilities) {
      if (equals_ignoring_ascii_case(entry, kLearningModeLogging) ||
          equals_ignoring_ascii_case(entry, kPermissiveLearningMode)) {
        return std::unexpected(logged(logger,
                                      "processContainer.capabilities must not include reserved "
                                      "learning-mode capability '" +
                                          shown(entry) +
                                          "'; use processContainer.learningMode for deny-and-record mode or "
                                          "--audit for permissive mode"));
      }
    }
    policy.capabilities.insert(policy.capabilities.end(), section.capabilities->begin(), section.capabilities->end());
  }

  if (section.captureDenials) {
    const wire::CaptureDenials& capture = *section.captureDenials;
    if (capture.outputPath) {
      if (auto valid = validate_capture_denials_output_path(*capture.outputPath, logger); !valid) {
        return std::unexpected(valid.error());
      }
    }
    const CaptureDenialsMode mode = capture.mode.value_or(CaptureDenialsMode::block);
    if (mode == CaptureDenialsMode::allow) {
      remove_ignoring_case(policy.capabilities, kLearningModeLogging);
      append_unless_present(policy.capabilities, kPermissiveLearningMode);
    } else {
      remove_ignoring_case(policy.capabilities, kPermissiveLearningMode);
      append_unless_present(policy.capabilities, kLearningModeLogging);
    }
    policy.capture_denials = models::CaptureDenialsConfig{capture.outputPath, mode, capture.retainEtl.value_or(false)};
  }

  if (section.ui) {
    const wire::ProcessContainerUi& ui = *section.ui;
    policy.base_process_ui.isolation =
        std::string(wire::to_text(ui.isolation.value_or(wire::ProcessContainerUiIsolation::container)));
    policy.base_process_ui.desktopSystemControl = ui.desktopSystemControl.value_or(false);
    policy.base_process_ui.systemSettings = ui.systemSettings.value_or("none");
    policy.base_process_ui.ime = ui.ime.value_or(false);
  }

  if (section.filesystem && section.filesystem->enumeratePaths) {
    policy.enumerate_paths = *section.filesystem->enumeratePaths;
  }
  return {};
}

support::Result<void, KostError> check_proxy_credentials(const models::ProxyConfig& proxy, Logger& logger) {
  if (!proxy.address) return {};
  const std::string url = proxy.address->to_url();
  if (!proxy_env::proxy_url_has_credentials(url)) return {};
  return std::unexpected(logged(
      logger,
      "network.proxy.url must not carry credentials ('" + shown(proxy_env::redact_proxy_url(url)) +
          "'). LXC and Bubblewrap pass the proxy URL to the sandbox helper as a command-line argument (lxc-attach "
          "--set-var, bwrap --setenv), and process arguments are world-readable through /proc/<pid>/cmdline, so the "
          "password would be visible to every local user while the command runs. Use a proxy that does not require "
          "inline credentials, or supply them to the proxy itself rather than through the URL."));
}

// Rules that only the legacy network form needs, per back end.
support::Result<void, KostError> check_legacy_network(const models::ContainerPolicy& policy, ContainmentBackend backend,
                                                      bool wslc_exec, Logger& logger) {
  const models::ProxyConfig& proxy = policy.proxy;
  const bool has_proxy = proxy.address.has_value() || proxy.builtin_test_server;
  const bool url_proxy = !proxy.builtin_test_server && proxy.address && proxy.address->url;
  const bool block = policy.default_network_policy == NetworkPolicy::block;
  const bool any_hosts = !policy.allowed_hosts.empty() || !policy.blocked_hosts.empty();

  switch (backend) {
    case ContainmentBackend::vm:
    case ContainmentBackend::microvm:
    case ContainmentBackend::hyperlight:
    case ContainmentBackend::windows_sandbox:
    case ContainmentBackend::isolation_session:
      if (has_proxy) return std::unexpected(logged(logger, kProxyBackendUnsupported));
      return {};

    case ContainmentBackend::wslc:
      if (has_proxy && !url_proxy) return std::unexpected(logged(logger, kWslcProxyNeedsUrl));
      if (wslc_exec || !has_proxy) {
        if ((block && !policy.allowed_hosts.empty()) || (!block && !policy.blocked_hosts.empty())) {
          return std::unexpected(logged(logger, kWslcHostFiltering));
        }
      } else if (block || any_hosts) {
        return std::unexpected(logged(logger, kWslcProxyNeedsAllow));
      }
      if (policy.allow_local_network) return std::unexpected(logged(logger, kWslcLocalNetwork));
      return {};

    case ContainmentBackend::lxc:
      if (!has_proxy) return {};
      if (proxy.builtin_test_server) return std::unexpected(logged(logger, kLxcBuiltinProxy));
      if (!url_proxy) return std::unexpected(logged(logger, kLxcLocalhostProxy));
      if (network_parser::host_is_any_loopback(proxy.address->host)) {
        return std::unexpected(logged(logger, kLxcLoopbackUrl));
      }
      if (policy.network_enforcement_mode == models::NetworkEnforcementMode::capabilities) {
        return std::unexpected(logged(logger, kLxcProxyNeedsFirewall));
      }
      return check_proxy_credentials(proxy, logger);

    case ContainmentBackend::bubblewrap:
      if (!has_proxy) return {};
      if (policy.network_enforcement_mode != models::NetworkEnforcementMode::capabilities) {
        return std::unexpected(refused(kBubblewrapProxyFirewall));
      }
      if (auto clean = check_proxy_credentials(proxy, logger); !clean) return clean;
      if (proxy.builtin_test_server) {
        if (block && !any_hosts) logger.warning_line(kBubblewrapCooperativeWarning);
      } else if (any_hosts || block) {
        return std::unexpected(refused(kBubblewrapExternalProxy));
      }
      return {};

    case ContainmentBackend::processcontainer:
    case ContainmentBackend::seatbelt:
      return {};
  }
  return {};
}

support::Result<models::WslcConfig, KostError> build_wslc(const wire::Wslc& section) {
  models::WslcConfig config;
  if (section.targetOs) config.target_os = *section.targetOs;
  if (section.image) config.image = *section.image;
  if (section.imageTarPath) config.image_tar_path = section.imageTarPath;
  if (section.cpuCount) config.cpu_count = section.cpuCount;
  if (section.memoryMb) config.memory_mb = section.memoryMb;
  if (section.gpu) config.gpu = *section.gpu;
  if (section.storagePath) config.storage_path = section.storagePath;

  if (section.portMappings) {
    const auto& mappings = *section.portMappings;
    for (std::size_t i = 0; i < mappings.size(); ++i) {
      if (mappings[i].windowsPort == 0) {
        return std::unexpected(
            KostError::config_parse("wslc.portMappings[" + std::to_string(i) + "]: 'windowsPort' must be > 0"));
      }
      if (mappings[i].containerPort == 0) {
        return std::unexpected(
            KostError::config_parse("wslc.portMappings[" + std::to_string(i) + "]: 'containerPort' must be > 0"));
      }
      config.port_mappings.push_back(models::PortMapping{mappings[i].windowsPort, mappings[i].containerPort, "tcp"});
    }
    std::set<std::pair<std::uint16_t, std::string>> seen;
    for (const auto& mapping : config.port_mappings) {
      if (!seen.emplace(mapping.windows_port, mapping.protocol).second) {
        return std::unexpected(KostError::config_parse("wslc.portMappings: duplicate windowsPort " +
                                                       std::to_string(mapping.windows_port) + " for protocol '" +
                                                       mapping.protocol + "'"));
      }
    }
  }
  return config;
}

models::WindowsSandboxConfig build_windows_sandbox(const wire::WindowsSandbox& section) {
  models::WindowsSandboxConfig config;
  if (section.daemonPipeName) config.daemon_pipe_name = *section.daemonPipeName;
  if (section.idleTimeoutMs) {
    config.idle_timeout_ms = *section.idleTimeoutMs;
  } else if (section.idleTimeout) {
    config.idle_timeout_ms = *section.idleTimeout;
  }
  return config;
}

// Takes the section's texts over: the request's copy is not read again.
models::SeatbeltConfig build_seatbelt(wire::Seatbelt&& section) {
  models::SeatbeltConfig config;
  config.profileOverride = std::move(section.profileOverride);
  if (section.extraMachLookups) config.extraMachLookups = std::move(*section.extraMachLookups);
  config.guiAccess = section.guiAccess.value_or(false);
  config.launchMethod = section.launchMethod.value_or(models::LaunchMethod::exec);
  config.nestedPty = section.nestedPty.value_or(true);
  config.keychainAccess = section.keychainAccess.value_or(false);
  return config;
}

}  // namespace

support::Result<ExecutionRequest, KostError> normalize_common_request_ir(CommonRequestIR ir, Logger& logger,
                                                                         bool require_command, bool wslc_exec) {
  if (ir.phase != IrPhase::one_shot) {
    return std::unexpected(refused("'phase' is only valid on state-aware lifecycle requests"));
  }
  if (ir.sandbox_id) return std::unexpected(refused("'sandboxId' is only valid on state-aware lifecycle requests"));

  ExecutionRequest request;
  if (auto process = apply_process(ir, require_command, request); !process) return std::unexpected(process.error());

  const BackendChoice choice = choose_backend(ir.containment);
  if (auto sections = check_backend_sections(ir, choice); !sections) return std::unexpected(sections.error());
  request.backend = choice.backend;

  models::ContainerPolicy& policy = request.policy;
  std::optional<wire::ProcessContainerNetwork> proxy_peer_part;
  if (ir.process_container) {
    if (auto applied = apply_process_container(*ir.process_container, policy, logger); !applied) {
      return std::unexpected(applied.error());
    }
    proxy_peer_part = ir.process_container->network;
  }

  if (ir.filesystem) {
    // The lists move over: the request's own copy of the section is not read again.
    if (ir.filesystem->readwritePaths) policy.readwrite_paths = std::move(*ir.filesystem->readwritePaths);
    if (ir.filesystem->readonlyPaths) policy.readonly_paths = std::move(*ir.filesystem->readonlyPaths);
    if (ir.filesystem->deniedPaths) policy.denied_paths = std::move(*ir.filesystem->deniedPaths);
  }
  for (const auto* list :
       {&policy.readonly_paths, &policy.readwrite_paths, &policy.enumerate_paths, &policy.denied_paths}) {
    if (auto valid = validate_paths(*list); !valid) return std::unexpected(valid.error());
  }
  normalize_filesystem_paths(policy, logger);

  if (ir.fallback && ir.fallback->allowDaclMutation) {
    policy.fallback.allow_dacl_mutation = *ir.fallback->allowDaclMutation;
  }

  network_parser::NetworkPolicyInput network_input{std::move(ir.network), std::move(ir.runtime_config),
                                                   std::move(proxy_peer_part), ir.strict_network_schema,
                                                   request.backend};
  auto form = network_parser::parse_network_policy(policy, network_input);
  if (!form) return std::unexpected(form.error());
  if (*form != network_parser::NetworkForm::directional_or_none) {
    if (auto checked = check_legacy_network(policy, request.backend, wslc_exec, logger); !checked) {
      return std::unexpected(checked.error());
    }
  }

  if (ir.wslc) {
    auto wslc = build_wslc(*ir.wslc);
    if (!wslc) return std::unexpected(wslc.error());
    request.wslc = std::move(*wslc);
  }
  if (ir.test) request.test_message = ir.test->message.value_or("");
  if (ir.windows_sandbox) request.windows_sandbox = build_windows_sandbox(*ir.windows_sandbox);
  if (ir.hyperlight) request.hyperlight_runtime = ir.hyperlight->runtime.value_or(models::HyperlightRuntime::agent);
  if (ir.seatbelt) request.seatbelt = build_seatbelt(std::move(*ir.seatbelt));
  if (ir.telemetry) {
    request.telemetry = models::TelemetryConfig{
        ir.telemetry->enabled,
        ir.containment ? std::string(common_request_ir::to_text(*ir.containment)) : std::string("process")};
  }

  if (ir.lifecycle) {
    request.lifecycle.destroy_on_exit = ir.lifecycle->destroyOnExit.value_or(true);
    request.lifecycle.preserve_policy = ir.lifecycle->preservePolicy.value_or(false);
  }
  if (ir.ui) {
    policy.ui.disable = ir.ui->disable.value_or(true);
    policy.ui.injection = ir.ui->injection.value_or(false);
    policy.ui.clipboard = ir.ui->clipboard.value_or(models::ClipboardPolicy::none);
    policy.ui_present = true;
  }
  if (ir.lxc) request.lxc = models::LxcConfig{ir.lxc->distribution, ir.lxc->release};
  request.container_name = std::move(ir.container_id).value_or("");
  request.contract_version = ir.contract_version;
  request.strict_network_schema = ir.strict_network_schema;
  request.default_env_rules = ir.default_env_rules;
  request.experimental = false;
  request.allow_testing_features = false;
  request.dry_run = false;
  return request;
}

}  // namespace kost_common::config_parser
