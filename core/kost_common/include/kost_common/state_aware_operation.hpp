#pragma once

#include <optional>
#include <string>
#include <variant>

#include "kost_common/wire.hpp"

namespace kost_common::state_aware_operation {

// The provision record of an isolationSession section.
struct IsolationSessionProvision {
  std::optional<std::string> appId;
};

struct ProvisionIsolationSession {
  std::optional<IsolationSessionProvision> provision;
};

struct ProvisionWindowsSandbox {};

struct ProvisionWslc {
  std::optional<wire::WslcProvisionPhase> provision;
};

// The last four carry the request's sandboxId: a kind, a colon and the rest.
struct Start {
  std::string sandbox_id;
};
struct Exec {
  std::string sandbox_id;
};
struct Stop {
  std::string sandbox_id;
};
struct Deprovision {
  std::string sandbox_id;
};

// The operation of a lifecycle request, in the order the contracts list it.
using StateAwareOperation =
    std::variant<ProvisionIsolationSession, ProvisionWindowsSandbox, ProvisionWslc, Start, Exec, Stop, Deprovision>;

}  // namespace kost_common::state_aware_operation
