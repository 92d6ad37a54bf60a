#pragma once

#include <string>
#include <string_view>

#include "contract/dev/one_shot.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::request {

// A request that was read but refused by a check of this contract.
struct RequestParseError {
  std::string_view kind;
  std::string_view message;

  // "Invalid {kind} request: {message}".
  std::string display() const;
};

inline constexpr std::string_view kIsolationSessionNetworkText =
    "IsolationSession requires an explicit network policy with network.egress.default=allow, "
    "network.ingress.default=allow, and network.ingress.hostLoopback=allow, without rules or "
    "runtimeConfig.networkProxy";

// The check of a one-shot request after reading: an isolation-session run
// must state the fixed open network policy in full.
support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request);

}  // namespace sarn_config_contract::dev::request
