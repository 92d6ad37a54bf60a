#include "contract/v0_9_0_alpha/state_aware/phase.hpp"
#include "contract/version_probe.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase {

// This family's probes set no nesting limit of their own. Every text they
// read has passed the version probe, so skipping as deep as it does means
// they never meet one.
support::Result<std::optional<RequestPhase>, PhaseProbeError> probe_phase(std::string_view text) {
  return dev::state_aware::phase::probe_phase_with_depth_limit(text, version::kProbeDepthLimit);
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::phase
