#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kost_common/model_enums.hpp"

// The sections of a request in the version-neutral form that every contract
// family's adapter fills. Members mirror the contract keys one by one; an
// absent key is an empty optional. Nothing here is checked: the normaliser
// does that. `default` is a C++ keyword, so that member is `default_value`.
namespace kost_common::wire {

struct Process {
  std::optional<std::string> commandLine;
  std::optional<std::string> cwd;
  std::optional<std::vector<std::string>> env;
  std::optional<std::uint32_t> timeout;
  std::optional<bool> inheritDefaultEnv;
};

struct Filesystem {
  std::optional<std::vector<std::string>> readwritePaths;
  std::optional<std::vector<std::string>> readonlyPaths;
  std::optional<std::vector<std::string>> deniedPaths;
};

// One proxy of the legacy network form; the older adapters set exactly one
// member.
struct NetworkProxy {
  std::optional<std::string> url;
  std::optional<std::uint16_t> localhost;
  std::optional<bool> builtinTestServer;
};

struct NetworkPeer {
  std::string cidr;  // parsed by the network parser, not by the adapters
  std::optional<std::vector<std::string>> except;
};

struct NetworkPort {
  std::optional<std::uint16_t> port;
  std::optional<std::uint16_t> endPort;
  std::optional<models::NetworkProtocol> protocol;
};

struct NetworkRule {
  std::optional<std::vector<NetworkPeer>> to;
  std::optional<std::vector<NetworkPort>> ports;
};

struct NetworkEgress {
  std::optional<models::NetworkAction> default_value;
  std::optional<std::vector<NetworkRule>> allow;
  std::optional<std::vector<NetworkRule>> deny;
};

struct NetworkIngress {
  std::optional<models::NetworkAction> default_value;
  std::optional<models::NetworkAction> hostLoopback;
};

// Legacy members (defaultPolicy ... proxy) and directional ones (egress,
// ingress); the network parser refuses a mixture.
struct Network {
  std::optional<models::NetworkPolicy> defaultPolicy;
  std::optional<models::NetworkEnforcementMode> enforcementMode;
  std::optional<std::vector<std::string>> allowedHosts;
  std::optional<std::vector<std::string>> blockedHosts;
  std::optional<bool> allowLocalNetwork;
  std::optional<NetworkProxy> proxy;
  std::optional<NetworkEgress> egress;
  std::optional<NetworkIngress> ingress;
};

struct RuntimeConfig {
  std::optional<std::string> networkProxy;
};

struct CaptureDenials {
  std::optional<std::string> outputPath;
  std::optional<models::CaptureDenialsMode> mode;
  std::optional<bool> retainEtl;
};

// The adapters translate the contract's spelling by name.
enum class ProcessContainerUiIsolation : std::uint8_t { desktop = 0, handles = 1, atoms = 2, container = 3 };

// "desktop", "handles", "atoms" or "container".
std::string_view to_text(ProcessContainerUiIsolation value);

struct ProcessContainerUi {
  std::optional<ProcessContainerUiIsolation> isolation;
  std::optional<bool> desktopSystemControl;
  std::optional<std::string> systemSettings;
  std::optional<bool> ime;
};

struct ProcessContainerFilesystem {
  std::optional<std::vector<std::string>> enumeratePaths;
};

struct ProcessContainerNetwork {
  std::optional<std::string> allowedProxyPeer;
};

struct ProcessContainer {
  std::optional<bool> leastPrivilege;
  std::optional<bool> learningMode;
  std::optional<std::vector<std::string>> capabilities;
  std::optional<CaptureDenials> captureDenials;
  std::optional<ProcessContainerUi> ui;
  std::optional<ProcessContainerFilesystem> filesystem;
  std::optional<ProcessContainerNetwork> network;
};

struct Lxc {
  std::string distribution;
  std::string release;
};

struct Seatbelt {
  std::optional<std::string> profileOverride;
  std::optional<std::vector<std::string>> extraMachLookups;
  std::optional<bool> guiAccess;
  std::optional<models::LaunchMethod> launchMethod;
  std::optional<bool> nestedPty;
  std::optional<bool> keychainAccess;
};

enum class TransportProtocol : std::uint8_t { tcp = 0 };

struct PortMapping {
  std::uint16_t windowsPort = 0;
  std::uint16_t containerPort = 0;
  std::optional<TransportProtocol> protocol;
};

// Provision data of a WSL container.
struct WslcProvisionPhase {
  std::optional<std::string> image;
  std::optional<std::string> imageTarPath;
};

struct Wslc {
  std::optional<std::string> targetOs;
  std::optional<std::string> image;
  std::optional<std::string> imageTarPath;
  std::optional<std::uint32_t> cpuCount;
  std::optional<std::uint64_t> memoryMb;
  std::optional<bool> gpu;
  std::optional<std::string> storagePath;
  std::optional<std::vector<PortMapping>> portMappings;
  std::optional<WslcProvisionPhase> provision;
};

struct WindowsSandbox {
  std::optional<std::uint32_t> idleTimeoutMs;
  std::optional<std::uint32_t> idleTimeout;
  std::optional<std::string> daemonPipeName;
};

struct Hyperlight {
  std::optional<models::HyperlightRuntime> runtime;
};

struct Test {
  std::optional<std::string> message;
};

struct Lifecycle {
  std::optional<bool> destroyOnExit;
  std::optional<bool> preservePolicy;
};

struct Fallback {
  std::optional<bool> allowDaclMutation;
};

struct Ui {
  std::optional<bool> disable;
  std::optional<bool> injection;
  std::optional<models::ClipboardPolicy> clipboard;
};

struct Telemetry {
  std::optional<bool> enabled;
};

}  // namespace kost_common::wire
