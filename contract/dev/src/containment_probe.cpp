#include <array>
#include <utility>

#include "contract/dev/state_aware/provision/containment.hpp"
#include "support/json/member_probe.hpp"

namespace sarn_config_contract::dev::state_aware::provision::containment {

support::Result<ProvisionContainment, ContainmentProbeError> probe_containment(std::string_view text) {
  auto probed = support::json::probe_string_member(text, {"ContainmentProbe", "containment", true});
  if (!probed) return std::unexpected(ContainmentProbeError(std::move(probed.error())));
  ContainmentProbe probe{std::move(**probed)};

  static constexpr std::array<std::pair<std::string_view, ProvisionContainment>, 3> kContainments = {{
      {"isolation_session", ProvisionContainment::IsolationSession},
      {"windows_sandbox", ProvisionContainment::WindowsSandbox},
      {"wslc", ProvisionContainment::Wslc},
  }};
  for (const auto& [spelling, value] : kContainments) {
    if (probe.containment == spelling) return value;
  }
  return std::unexpected(ContainmentProbeError(UnrecognisedContainment{std::move(probe.containment)}));
}

}  // namespace sarn_config_contract::dev::state_aware::provision::containment
