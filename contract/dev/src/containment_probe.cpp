#include <array>
#include <string_view>
#include <utility>

#include "contract/dev/state_aware/provision/containment.hpp"

namespace sarn_config_contract::dev::state_aware::provision::containment {

support::Result<ProvisionContainment, ContainmentProbeError> probe_containment(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, ProvisionContainment>, 3> kContainments = {{
      {"isolation_session", ProvisionContainment::IsolationSession},
      {"windows_sandbox", ProvisionContainment::WindowsSandbox},
      {"wslc", ProvisionContainment::Wslc},
  }};
  return probe_containment_among(text, kContainments, support::json::Reader::kDepthLimit);
}

}  // namespace sarn_config_contract::dev::state_aware::provision::containment
