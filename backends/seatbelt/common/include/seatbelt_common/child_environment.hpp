#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kost_common/execution_request.hpp"
#include "seatbelt_common/default_env.hpp"
#include "support/result.hpp"

namespace seatbelt_common::seatbelt_runner {

// The sandboxed command's environment: the request's variables under the
// Seatbelt default rules, and, when a proxy is in force, the proxy
// variables pointing at it in place of any the request set. `home` is the
// child's HOME (its working directory), not the user's.
EnvPairs resolve_environment(const kost_common::models::ExecutionRequest& request,
                             const std::optional<kost_common::models::ProxyAddress>& proxy,
                             const std::optional<std::string>& home);

// A C string ends at its first NUL byte, so a variable or directory holding
// one would silently reach the child cut short. Fails with the refusal text
// for the first such variable (by name; values may be secret) or for the
// working directory. Call it before handing either to the system.
support::Result<void, std::string> ensure_no_nul_bytes(const EnvPairs& environment, std::string_view working_directory);

}  // namespace seatbelt_common::seatbelt_runner
