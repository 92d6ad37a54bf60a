#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "support/json/error.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::provision::containment {

// The one field the containment probe reads.
struct ContainmentProbe {
  std::string containment;
};

// The containments a provision request may name, in this order.
enum class ProvisionContainment { IsolationSession, WindowsSandbox, Wslc };

// A containment text that names none of them, as written.
struct UnrecognisedContainment {
  std::string text;
};

using ContainmentProbeError = std::variant<support::json::Error, UnrecognisedContainment>;

// Reads the required "containment" leniently from the whole request text.
support::Result<ProvisionContainment, ContainmentProbeError> probe_containment(std::string_view text);

}  // namespace sarn_config_contract::dev::state_aware::provision::containment
