#pragma once

#include <string>
#include <string_view>

#include "contract/dev/network.hpp"
#include "contract/dev/one_shot.hpp"
#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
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

// Whether a request's network and runtime configuration state the fixed open
// policy of an isolation session in full: egress and ingress allowed, no rule
// lists (an empty one counts), no runtime proxy. Shared by every family whose
// one-shot request has these two sections.
bool states_open_network(const primitives::OptionalField<network::Network>& network,
                         const primitives::OptionalField<stable::RuntimeConfig>& runtime_config);

// The check of a one-shot request after reading: an isolation-session run
// must state the fixed open network policy in full.
support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request);

}  // namespace sarn_config_contract::dev::request
