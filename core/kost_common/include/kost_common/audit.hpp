#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kost_common::audit {

enum class AuditEventKind : std::uint8_t {
  ProcessExited,
  ProcessTimedOut,
  ProcessKillFailed,
  EnforcementDegraded,
  PolicyHash,
  NetworkPolicyApplied,
  SandboxTornDown,
  ConfigRejected,
  SandboxIdentity,
};

// "sarn.ProcessExited", "sarn.PolicyHash", ...
std::string_view event_name(AuditEventKind kind);

// One audit record, rendered as a single-line JSON object for the log file.
class AuditEvent {
 public:
  explicit AuditEvent(AuditEventKind kind) : kind_(kind) {}

  // Adds "key":"value" with the value escaped as a JSON string. Keys are
  // fixed identifiers of the program and are written as they are.
  AuditEvent& str(std::string_view key, std::string_view value);
  // Adds "key":json, where json is already valid JSON text.
  AuditEvent& push_field(std::string_view key, std::string_view json);

  // {"event":"<name>",<fields in insertion order>} without blanks or line end.
  std::string to_json_line() const;

  AuditEventKind kind() const { return kind_; }
  const std::vector<std::string>& fields() const { return fields_; }

 private:
  AuditEventKind kind_;
  std::vector<std::string> fields_;
};

}  // namespace kost_common::audit

namespace kost_common {
using audit::AuditEvent;
using audit::AuditEventKind;
}  // namespace kost_common
