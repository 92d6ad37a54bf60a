#include "kost_common/sandbox_process.hpp"

namespace kost_common::sandbox_process {

support::Result<void, ProcessError> SandboxProcess::kill_for_timeout() {
  auto exited = try_wait();
  if (!exited) return std::unexpected(std::move(exited.error()));
  if (exited->has_value()) return {};
  return kill();
}

}  // namespace kost_common::sandbox_process
