#pragma once

#include <cstdint>
#include <string_view>

namespace kost_common::models {

// The back end that runs a request. The texts appear in messages, in
// telemetry and in the policy hash.
enum class ContainmentBackend : std::uint8_t {
  processcontainer = 0,
  wslc = 1,
  lxc = 2,
  vm = 3,
  microvm = 4,
  hyperlight = 5,
  windows_sandbox = 6,
  isolation_session = 7,
  seatbelt = 8,
  bubblewrap = 9,
};

enum class NetworkPolicy : std::uint8_t { allow = 0, block = 1 };
enum class NetworkAction : std::uint8_t { allow = 0, deny = 1 };
enum class NetworkEnforcementMode : std::uint8_t { capabilities = 0, firewall = 1, both = 2 };
enum class NetworkProtocol : std::uint8_t { tcp = 0, udp = 1, icmp = 2, any = 3 };
enum class ClipboardPolicy : std::uint8_t { none = 0, read = 1, write = 2, all = 3 };
enum class LaunchMethod : std::uint8_t { exec = 0, open = 1 };
// Serialised with capital initials although the contracts spell them in
// lower case.
enum class CaptureDenialsMode : std::uint8_t { block = 0, allow = 1 };
enum class HyperlightRuntime : std::uint8_t {
  agent = 0,
  python = 1,
  python_shell = 2,
  node = 3,
  bash = 4,
  dotnet_jit = 5,
};

std::string_view to_text(ContainmentBackend value);
std::string_view to_text(NetworkPolicy value);
std::string_view to_text(NetworkAction value);
std::string_view to_text(NetworkEnforcementMode value);
std::string_view to_text(NetworkProtocol value);
std::string_view to_text(ClipboardPolicy value);
std::string_view to_text(LaunchMethod value);
std::string_view to_text(CaptureDenialsMode value);
std::string_view to_text(HyperlightRuntime value);

// Index of the contract version a request was written in.
using ContractVersion = std::uint8_t;
inline constexpr ContractVersion contract_v0_6_0_alpha = 0;
inline constexpr ContractVersion contract_v0_7_0_alpha = 1;
inline constexpr ContractVersion contract_v0_8_0_alpha = 2;
inline constexpr ContractVersion contract_v0_9_0_alpha = 3;
inline constexpr ContractVersion contract_v0_10_0_alpha = 4;

// "0.6.0-alpha" ... "0.10.0-alpha"; "" for an index outside the table.
std::string_view contract_version_text(ContractVersion version);

}  // namespace kost_common::models
