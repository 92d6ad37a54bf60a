#include "seatbelt_common/refusal.hpp"
#include "seatbelt_common/seatbelt_policy.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"

namespace seatbelt_common::seatbelt_runner {
namespace {

constexpr const char* kGuiAccessWithUiDisabled =
    "Seatbelt: seatbelt.guiAccess=true cannot be combined with ui.disable=true. The GUI grants (Mach IPC, "
    "mach-register, IOKit, pseudo-tty, per-user temp/cache writes) are only emitted when UI is enabled, so this "
    "combination would drop every GUI capability and deny WindowServer instead. Set 'ui.disable' to false to grant "
    "GUI access, or remove 'seatbelt.guiAccess'. Note that 'ui.disable' defaults to true, so an omitted 'ui' "
    "section conflicts too.";

}  // namespace

std::optional<kost_common::models::ScriptResponse> SeatbeltScriptRunner::validate(
    const kost_common::models::ExecutionRequest& request) {
  if (auto refused = kost_common::validator::validate_network_policy_support(request, kSeatbeltNetworkFeatures)) {
    return refused;
  }
  if (auto text = seatbelt_policy::validate_seatbelt_network_policy(request.policy)) return refusal(std::move(*text));
  if (request.seatbelt && request.seatbelt->guiAccess && request.policy.ui.disable) {
    return refusal(kGuiAccessWithUiDisabled);
  }
  return std::nullopt;
}

}  // namespace seatbelt_common::seatbelt_runner
