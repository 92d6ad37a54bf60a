#pragma once

// The phase probe of this family is that of 0.10.0-alpha: the same key, the
// same five phases in the same order. Only the nesting it skips differs.

#include <optional>
#include <string_view>

#include "contract/dev/state_aware/phase.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase {

using dev::state_aware::phase::PhaseProbe;
using dev::state_aware::phase::PhaseProbeError;
using dev::state_aware::phase::UnrecognisedPhase;
using RequestPhase = dev::state_aware::phase::LifecyclePhase;

// Reads "phase" leniently from the whole request text. Skipped values may
// nest as deep as the version probe allows.
support::Result<std::optional<RequestPhase>, PhaseProbeError> probe_phase(std::string_view text);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase
