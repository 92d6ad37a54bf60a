#include "seatbelt_common/child_environment.hpp"

#include <algorithm>
#include <array>

#include "kost_common/default_env.hpp"
#include "seatbelt_common/default_env.hpp"
#include "support/text/escape.hpp"

namespace seatbelt_common::seatbelt_runner {
namespace {

// Only these spellings are replaced; other letter cases are left alone.
constexpr std::array<std::string_view, 8> kReplacedProxyNames = {
    "NO_PROXY", "no_proxy", "ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy"};

// Set in this order; no NO_PROXY, so nothing bypasses the proxy.
constexpr std::array<std::string_view, 6> kSetProxyNames = {"HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
                                                            "http_proxy", "https_proxy", "all_proxy"};

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

EnvPairs resolve_environment(const kost_common::models::ExecutionRequest& request,
                             const std::optional<kost_common::models::ProxyAddress>& proxy,
                             const std::optional<std::string>& home) {
  using kost_common::default_env::env_pairs;
  using kost_common::default_env::resolve_env;
  EnvPairs pairs = env_pairs(resolve_env(request, default_env::default_env(home)));
  if (!proxy) return pairs;

  std::erase_if(pairs, [](const auto& pair) {
    return std::find(kReplacedProxyNames.begin(), kReplacedProxyNames.end(), pair.first) != kReplacedProxyNames.end();
  });
  const std::string url = proxy->to_url();
  for (const auto name : kSetProxyNames) pairs.emplace_back(std::string(name), url);
  return pairs;
}

support::Result<void, std::string> ensure_no_nul_bytes(const EnvPairs& environment,
                                                       std::string_view working_directory) {
  for (const auto& [name, value] : environment) {
    if (holds_nul(name) || holds_nul(value)) {
      return support::Unexpected("seatbelt environment variable '" + support::text::escape_control_characters(name) +
                                 "' contains a NUL byte");
    }
  }
  if (holds_nul(working_directory)) {
    return support::Unexpected("seatbelt working directory '" +
                               support::text::escape_control_characters(working_directory) + "' contains a NUL byte");
  }
  return {};
}

}  // namespace seatbelt_common::seatbelt_runner
