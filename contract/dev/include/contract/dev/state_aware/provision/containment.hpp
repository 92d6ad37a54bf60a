#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "support/json/error.hpp"
#include "support/json/member_probe.hpp"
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

// The probe of every family: reads "containment" and looks its text up among
// the family's containments, byte for byte. Skipped values may nest up to the
// family's limit, in the JSON reader's terms.
template <class Containment, std::size_t N>
support::Result<Containment, ContainmentProbeError> probe_containment_among(
    std::string_view text, const std::array<std::pair<std::string_view, Containment>, N>& containments,
    int depth_limit) {
  auto probed = support::json::probe_string_member(text, {"ContainmentProbe", "containment", true, depth_limit});
  if (!probed) return std::unexpected(ContainmentProbeError(std::move(probed.error())));
  ContainmentProbe probe{std::move(**probed)};
  for (const auto& [spelling, value] : containments) {
    if (probe.containment == spelling) return value;
  }
  return std::unexpected(ContainmentProbeError(UnrecognisedContainment{std::move(probe.containment)}));
}

}  // namespace sarn_config_contract::dev::state_aware::provision::containment
