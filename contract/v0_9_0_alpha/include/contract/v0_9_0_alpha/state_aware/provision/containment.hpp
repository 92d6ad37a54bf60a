#pragma once

#include <string_view>

#include "contract/dev/state_aware/provision/containment.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::containment {

// The probe's record and failures are those of 0.10.0-alpha.
using dev::state_aware::provision::containment::ContainmentProbe;
using dev::state_aware::provision::containment::ContainmentProbeError;
using dev::state_aware::provision::containment::UnrecognisedContainment;

// The containments a provision request of this family may name, in this
// order; a Windows Sandbox is not among them.
enum class ProvisionContainment { IsolationSession, Wslc };

// Reads the required "containment" leniently from the whole request text.
// Skipped values may nest as deep as the version probe allows.
support::Result<ProvisionContainment, ContainmentProbeError> probe_containment(std::string_view text);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::containment
