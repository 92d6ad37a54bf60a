#include <string>
#include <string_view>

#include "seatbelt_common/refusal.hpp"
#include "seatbelt_common/seatbelt_policy.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"
#include "support/result.hpp"

namespace seatbelt_common::seatbelt_runner {
namespace {

constexpr const char* kGuiAccessWithUiDisabled =
    "Seatbelt: seatbelt.guiAccess=true cannot be combined with ui.disable=true. The GUI grants (Mach IPC, "
    "mach-register, IOKit, pseudo-tty, per-user temp/cache writes) are only emitted when UI is enabled, so this "
    "combination would drop every GUI capability and deny WindowServer instead. Set 'ui.disable' to false to grant "
    "GUI access, or remove 'seatbelt.guiAccess'. Note that 'ui.disable' defaults to true, so an omitted 'ui' "
    "section conflicts too.";

// The profile reaches sandbox_init as a C string, which a NUL byte would cut
// short; refusing it here lets a dry run give the verdict the real run gives.
support::Result<void, std::string> ensure_no_profile_nul_bytes(const kost_common::models::SeatbeltConfig& seatbelt) {
  const auto holds_nul = [](std::string_view text) { return text.find('\0') != std::string_view::npos; };
  if (seatbelt.profileOverride && holds_nul(*seatbelt.profileOverride)) {
    return support::Unexpected<std::string>("Seatbelt: seatbelt.profileOverride contains a NUL byte");
  }
  for (std::size_t i = 0; i < seatbelt.extraMachLookups.size(); ++i) {
    if (holds_nul(seatbelt.extraMachLookups[i])) {
      return support::Unexpected("Seatbelt: seatbelt.extraMachLookups[" + std::to_string(i) + "] contains a NUL byte");
    }
  }
  return {};
}

}  // namespace

std::optional<kost_common::models::ScriptResponse> SeatbeltScriptRunner::validate(
    const kost_common::models::ExecutionRequest& request) {
  if (auto refused = kost_common::validator::validate_network_policy_support(request, kSeatbeltNetworkFeatures)) {
    return refused;
  }
  if (auto checked = seatbelt_policy::validate_seatbelt_network_policy(request.policy); !checked) {
    return refusal(std::move(checked.error()));
  }
  if (request.seatbelt && request.seatbelt->guiAccess && request.policy.ui.disable) {
    return refusal(kGuiAccessWithUiDisabled);
  }
  if (request.seatbelt) {
    if (auto checked = ensure_no_profile_nul_bytes(*request.seatbelt); !checked) {
      return refusal(std::move(checked.error()));
    }
  }
  return std::nullopt;
}

}  // namespace seatbelt_common::seatbelt_runner
