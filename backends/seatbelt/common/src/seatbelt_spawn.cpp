#include "kost_common/validator.hpp"
#include "seatbelt_common/launcher.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"

namespace seatbelt_common::seatbelt_runner {

kost_common::sandbox_process::SpawnOutcome SeatbeltScriptRunner::spawn(
    const kost_common::models::ExecutionRequest& request, kost_common::Logger& logger, bool inherit_stdio) {
  // Nothing is started for a request the checks refuse.
  if (auto refused = kost_common::validator::validate_common(request)) return support::Unexpected(std::move(*refused));
  if (auto refused = validate(request)) return support::Unexpected(std::move(*refused));
  return launch(request, logger, inherit_stdio);
}

}  // namespace seatbelt_common::seatbelt_runner
