#include "kost_common/script_runner.hpp"

#include "support/json/value.hpp"
#include "support/json/writer.hpp"

namespace kost_common::script_runner {

int handle_dry_run_exit(const models::ScriptResponse& response, Logger& logger, support::posix::TextOutput& out) {
  logger.write_str(response.exit_code == 0 ? "Dry run completed. Result: validation passed\n"
                                           : "Dry run completed. Result: validation failed\n");
  out.write(logger.captured());
  return response.exit_code;
}

void emit_backend_error_envelope(const models::ScriptResponse& response, support::posix::TextOutput& err) {
  if (response.exit_code == 0 || response.error.empty()) return;

  support::json::Object inner;
  inner.insert_or_assign("code", "backend_error");
  inner.insert_or_assign("message", response.error);
  if (!response.extended_error.empty()) inner.insert_or_assign("extended_error", response.extended_error);
  support::json::Object envelope;
  envelope.insert_or_assign("error", support::json::Value(std::move(inner)));

  auto text = support::json::write(support::json::Value(std::move(envelope)), {.sort_keys = true});
  if (!text) return;
  *text += '\n';
  err.write(*text);
}

}  // namespace kost_common::script_runner
