#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "contract/dev/primitives.hpp"
#include "support/json/error.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::phase {

// The one field the phase probe reads; absent means a one-shot request.
struct PhaseProbe {
  primitives::OptionalField<std::string> phase;
};

// In this order; where a phase is kept together with its absence (a one-shot
// request), the absence comes after Deprovision.
enum class LifecyclePhase { Provision, Start, Exec, Stop, Deprovision };

// A phase text that names no phase, as written.
struct UnrecognisedPhase {
  std::string text;
};

using PhaseProbeError = std::variant<support::json::Error, UnrecognisedPhase>;

// Reads "phase" leniently from the whole request text: no phase (one-shot),
// a lifecycle phase, or the failure. Skipped values may nest as deep as the
// strict readers allow.
support::Result<std::optional<LifecyclePhase>, PhaseProbeError> probe_phase(std::string_view text);

// The same probe under another nesting limit, in the JSON reader's terms.
support::Result<std::optional<LifecyclePhase>, PhaseProbeError> probe_phase_with_depth_limit(std::string_view text,
                                                                                             int depth_limit);

}  // namespace sarn_config_contract::dev::state_aware::phase
