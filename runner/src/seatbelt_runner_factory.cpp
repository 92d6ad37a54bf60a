#include "kost_common/sandbox_runner.hpp"
#include "runner/engine.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"

namespace sarn_engine::run {

RunnerFactory seatbelt_runner_factory() {
  return [] {
    return std::unique_ptr<ScriptRunner>(
        std::make_unique<
            kost_common::sandbox_process::Runner<seatbelt_common::seatbelt_runner::SeatbeltScriptRunner>>());
  };
}

}  // namespace sarn_engine::run
