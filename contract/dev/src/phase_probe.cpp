#include <array>
#include <utility>

#include "contract/dev/state_aware/phase.hpp"
#include "support/json/member_probe.hpp"

namespace sarn_config_contract::dev::state_aware::phase {

support::Result<std::optional<LifecyclePhase>, PhaseProbeError> probe_phase(std::string_view text) {
  return probe_phase_with_depth_limit(text, support::json::Reader::kDepthLimit);
}

support::Result<std::optional<LifecyclePhase>, PhaseProbeError> probe_phase_with_depth_limit(std::string_view text,
                                                                                             int depth_limit) {
  auto probed = support::json::probe_string_member(text, {"PhaseProbe", "phase", false, depth_limit});
  if (!probed) return std::unexpected(PhaseProbeError(std::move(probed.error())));
  PhaseProbe probe{std::move(*probed)};
  if (!probe.phase) return std::optional<LifecyclePhase>();

  static constexpr std::array<std::pair<std::string_view, LifecyclePhase>, 5> kPhases = {{
      {"provision", LifecyclePhase::Provision},
      {"start", LifecyclePhase::Start},
      {"exec", LifecyclePhase::Exec},
      {"stop", LifecyclePhase::Stop},
      {"deprovision", LifecyclePhase::Deprovision},
  }};
  for (const auto& [spelling, value] : kPhases) {
    if (*probe.phase == spelling) return std::optional<LifecyclePhase>(value);
  }
  return std::unexpected(PhaseProbeError(UnrecognisedPhase{std::move(*probe.phase)}));
}

}  // namespace sarn_config_contract::dev::state_aware::phase
