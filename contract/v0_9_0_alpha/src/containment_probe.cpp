#include <array>
#include <string_view>
#include <utility>

#include "contract/v0_9_0_alpha/state_aware/provision/containment.hpp"
#include "contract/version_probe.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::containment {

// As the phase probe, skips as deep as the version probe, which has read
// the same text before.
support::Result<ProvisionContainment, ContainmentProbeError> probe_containment(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, ProvisionContainment>, 2> kContainments = {{
      {"isolation_session", ProvisionContainment::IsolationSession},
      {"wslc", ProvisionContainment::Wslc},
  }};
  return dev::state_aware::provision::containment::probe_containment_among(text, kContainments,
                                                                           version::kProbeDepthLimit);
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::containment
