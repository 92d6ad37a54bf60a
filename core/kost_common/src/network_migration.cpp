#include "kost_common/network_migration.hpp"

namespace kost_common::config_parser {

namespace {

constexpr std::string_view kIsolationNoProxy =
    "IsolationSession requires network.egress.default, network.ingress.default, and network.ingress.hostLoopback "
    "all set to 'allow'; it does not support proxy configuration";
constexpr std::string_view kIsolationNoFiltering =
    "IsolationSession requires network.egress.default, network.ingress.default, and network.ingress.hostLoopback "
    "all set to 'allow'; it does not support network filtering";
constexpr std::string_view kWslcMoveProxy =
    "move the proxy URL to top-level runtimeConfig.networkProxy on the exec phase";
constexpr std::string_view kWslcConsistentPosture =
    "set network.egress.default, network.ingress.default, and network.ingress.hostLoopback consistently to 'allow' "
    "or 'deny'";

constexpr std::string_view kIsolationLabel = "IsolationSession provision";
constexpr std::string_view kWslcLabel = "WSLC provision";

enum class Kind { isolation, wslc, other };

// One row of the hint table: the hint per kind of request, none where the
// row has no hint for that kind.
struct Row {
  std::string_view path;
  std::string_view isolation;
  std::string_view wslc;
  std::string_view other;
};

constexpr Row kRows[] = {
    {"network.proxy", kIsolationNoProxy, kWslcMoveProxy, "use runtimeConfig.networkProxy with a proxy URL"},
    {"network.allowedHosts", kIsolationNoFiltering,
     "WSLc does not support hostname or destination filtering; use an all-'allow' or all-'deny' directional posture",
     "use network.egress.allow/deny CIDR rules; hostnames cannot be losslessly converted"},
    {"network.blockedHosts", kIsolationNoFiltering,
     "WSLc does not support hostname or destination filtering; use an all-'allow' or all-'deny' directional posture",
     "use network.egress.allow/deny CIDR rules; hostnames cannot be losslessly converted"},
    {"network.defaultPolicy", kIsolationNoFiltering, kWslcConsistentPosture,
     "use network.egress.default ('allow' or 'deny')"},
    {"network.enforcementMode", kIsolationNoFiltering,
     "remove network.enforcementMode; WSLc selects its all-or-nothing network mechanism",
     "use directional network policy; enforcement is selected by the backend"},
    {"network.allowLocalNetwork", kIsolationNoFiltering, kWslcConsistentPosture,
     "use network.ingress.default and network.ingress.hostLoopback"},
    {"network", "set network.egress.default, network.ingress.default, and network.ingress.hostLoopback to 'allow'", "",
     ""},
};

}  // namespace

std::optional<std::string> development_network_migration(std::string_view label, std::optional<std::string_view> path) {
  if (!path) return std::nullopt;
  const Kind kind = label == kIsolationLabel ? Kind::isolation : label == kWslcLabel ? Kind::wslc : Kind::other;
  for (const Row& row : kRows) {
    if (row.path != *path) continue;
    const std::string_view hint = kind == Kind::isolation ? row.isolation : kind == Kind::wslc ? row.wslc : row.other;
    if (hint.empty()) return std::nullopt;
    return std::string(hint);
  }
  return std::nullopt;
}

}  // namespace kost_common::config_parser
