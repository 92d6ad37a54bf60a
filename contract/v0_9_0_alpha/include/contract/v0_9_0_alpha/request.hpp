#pragma once

#include "contract/dev/request.hpp"
#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::request {

// The error and its text are those of 0.10.0-alpha: "Invalid {kind}
// request: {message}".
using dev::request::kIsolationSessionNetworkText;
using dev::request::RequestParseError;

// The check of a one-shot request after reading: an isolation-session run
// must state the fixed open network policy in full.
support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::request
