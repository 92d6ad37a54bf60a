#pragma once

// The phase probe of this family is that of 0.10.0-alpha: the same key, the
// same five phases in the same order.

#include "contract/dev/state_aware/phase.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase {

using dev::state_aware::phase::PhaseProbe;
using dev::state_aware::phase::PhaseProbeError;
using dev::state_aware::phase::probe_phase;
using dev::state_aware::phase::UnrecognisedPhase;
using RequestPhase = dev::state_aware::phase::LifecyclePhase;

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase
