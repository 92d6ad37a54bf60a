#include "kost_common/model_enums.hpp"

#include <array>

namespace kost_common::models {

namespace {

template <std::size_t N, class E>
std::string_view pick(const std::array<std::string_view, N>& texts, E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? texts[index] : std::string_view{};
}

}  // namespace

std::string_view to_text(ContainmentBackend value) {
  static constexpr std::array<std::string_view, 10> texts{
      "processcontainer",  "wslc",     "lxc",       "vm", "microvm", "hyperlight", "windows_sandbox",
      "isolation_session", "seatbelt", "bubblewrap"};
  return pick(texts, value);
}

std::string_view to_text(NetworkPolicy value) {
  static constexpr std::array<std::string_view, 2> texts{"allow", "block"};
  return pick(texts, value);
}

std::string_view to_text(NetworkAction value) {
  static constexpr std::array<std::string_view, 2> texts{"allow", "deny"};
  return pick(texts, value);
}

std::string_view to_text(NetworkEnforcementMode value) {
  static constexpr std::array<std::string_view, 3> texts{"capabilities", "firewall", "both"};
  return pick(texts, value);
}

std::string_view to_text(NetworkProtocol value) {
  static constexpr std::array<std::string_view, 4> texts{"tcp", "udp", "icmp", "any"};
  return pick(texts, value);
}

std::string_view to_text(ClipboardPolicy value) {
  static constexpr std::array<std::string_view, 4> texts{"none", "read", "write", "all"};
  return pick(texts, value);
}

std::string_view to_text(LaunchMethod value) {
  static constexpr std::array<std::string_view, 2> texts{"exec", "open"};
  return pick(texts, value);
}

std::string_view to_text(CaptureDenialsMode value) {
  static constexpr std::array<std::string_view, 2> texts{"Block", "Allow"};
  return pick(texts, value);
}

std::string_view to_text(HyperlightRuntime value) {
  static constexpr std::array<std::string_view, 6> texts{"agent", "python", "python-shell",
                                                         "node",  "bash",   "dotnet-jit"};
  return pick(texts, value);
}

std::string_view contract_version_text(ContractVersion version) {
  static constexpr std::array<std::string_view, 5> texts{"0.6.0-alpha", "0.7.0-alpha", "0.8.0-alpha", "0.9.0-alpha",
                                                         "0.10.0-alpha"};
  return pick(texts, version);
}

}  // namespace kost_common::models
