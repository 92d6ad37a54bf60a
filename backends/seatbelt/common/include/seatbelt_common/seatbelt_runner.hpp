#pragma once

#include <optional>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sandbox_backend.hpp"
#include "kost_common/script_response.hpp"
#include "kost_common/validator.hpp"

namespace seatbelt_common::seatbelt_runner {

// The network features a Seatbelt profile can enforce: ingress default,
// host loopback, the runtime proxy and the egress default; no egress rules
// and no allowed proxy peer.
inline constexpr kost_common::validator::NetworkFeatureSet kSeatbeltNetworkFeatures =
    kost_common::validator::kIngressDefault | kost_common::validator::kIngressHostLoopback |
    kost_common::validator::kRuntimeNetworkProxy | kost_common::validator::kEgressDefault;

// The macOS Seatbelt back end. It keeps no state; every operation works on
// the request it is given. The engine runs it through
// kost_common::sandbox_process::Runner.
class SeatbeltScriptRunner final : public kost_common::sandbox_process::SandboxBackend {
 public:
  // Validates, then starts the command under its profile (see launcher).
  kost_common::sandbox_process::SpawnOutcome spawn(const kost_common::models::ExecutionRequest& request,
                                                   kost_common::Logger& logger, bool inherit_stdio) override;
  // Refuses settings a Seatbelt profile cannot enforce; first failure wins.
  std::optional<kost_common::models::ScriptResponse> validate(
      const kost_common::models::ExecutionRequest& request) override;
};

}  // namespace seatbelt_common::seatbelt_runner
