#include "kost_common/validator.hpp"
#include "seatbelt_common/refusal.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"

#if __has_include("seatbelt_common/launcher.hpp")
#include "seatbelt_common/launcher.hpp"
#define SEATBELT_HAS_LAUNCHER 1
#endif

namespace seatbelt_common::seatbelt_runner {

kost_common::sandbox_process::SpawnOutcome SeatbeltScriptRunner::spawn(
    const kost_common::models::ExecutionRequest& request, kost_common::Logger& logger, bool inherit_stdio) {
  // Nothing is started for a request the checks refuse.
  if (auto refused = kost_common::validator::validate_common(request)) return support::Unexpected(std::move(*refused));
  if (auto refused = validate(request)) return support::Unexpected(std::move(*refused));
#if defined(SEATBELT_HAS_LAUNCHER)
  return launch(request, logger, inherit_stdio);
#else
  (void)logger;
  (void)inherit_stdio;
  return support::Unexpected(refusal("Seatbelt: this build has no launcher; the command cannot be started"));
#endif
}

}  // namespace seatbelt_common::seatbelt_runner
