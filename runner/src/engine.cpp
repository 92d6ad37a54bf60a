#include "runner/engine.hpp"

#include <string>
#include <utility>

#include "kost_common/audit.hpp"
#include "kost_common/policy_identity.hpp"

namespace sarn_engine::run {
namespace {

SarnError unavailable(kost_common::models::ContainmentBackend backend) {
  return SarnError(
      kost_common::SarnErrorCode::UnsupportedContainment,
      "the '" + std::string(kost_common::models::to_text(backend)) + "' backend is not available on macOS");
}

}  // namespace

void log_policy_hash(const ExecutionRequest& request, Logger& logger) {
  if (!logger.has_file_sink()) return;
  kost_common::AuditEvent event(kost_common::AuditEventKind::PolicyHash);
  event.str("backend", kost_common::models::to_text(request.backend))
      .str("policy_hash", kost_common::policy_identity::policy_hash(request))
      .str("config_schema_version", kost_common::models::contract_version_text(request.contract_version));
  logger.log_audit_event(event);
}

ResolvedRunner resolve_runner(const ExecutionRequest& request, Logger& logger, const RunnerFactory& seatbelt) {
  log_policy_hash(request, logger);
  if (request.backend == kost_common::models::ContainmentBackend::seatbelt && seatbelt) {
    if (auto runner = seatbelt()) return runner;
  }
  return std::unexpected(unavailable(request.backend));
}

ResolvedRunner resolve_runner(const ExecutionRequest& request, Logger& logger) {
  return resolve_runner(request, logger, seatbelt_runner_factory());
}

support::Result<ScriptResponse, SarnError> run(const ExecutionRequest& request, Logger& logger,
                                               const RunnerFactory& seatbelt) {
  auto runner = resolve_runner(request, logger, seatbelt);
  if (!runner) return std::unexpected(std::move(runner.error()));
  return (*runner)->run(request, logger);
}

support::Result<ScriptResponse, SarnError> run(const ExecutionRequest& request, Logger& logger) {
  return run(request, logger, seatbelt_runner_factory());
}

}  // namespace sarn_engine::run
