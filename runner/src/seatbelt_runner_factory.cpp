#include "runner/engine.hpp"

#if defined(CAGERUN_HAS_SEATBELT)
#include "kost_common/sandbox_runner.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"
#endif

namespace sarn_engine::run {

RunnerFactory seatbelt_runner_factory() {
#if defined(CAGERUN_HAS_SEATBELT)
  return [] {
    return std::unique_ptr<ScriptRunner>(
        std::make_unique<kost_common::sandbox_process::Runner<seatbelt_common::seatbelt_runner::SeatbeltScriptRunner>>());
  };
#else
  // A build without the Seatbelt back end refuses every request.
  return {};
#endif
}

}  // namespace sarn_engine::run
