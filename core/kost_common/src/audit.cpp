#include "kost_common/audit.hpp"

#include "support/json/writer.hpp"

namespace kost_common::audit {

std::string_view event_name(AuditEventKind kind) {
  switch (kind) {
    case AuditEventKind::ProcessExited:
      return "sarn.ProcessExited";
    case AuditEventKind::ProcessTimedOut:
      return "sarn.ProcessTimedOut";
    case AuditEventKind::ProcessKillFailed:
      return "sarn.ProcessKillFailed";
    case AuditEventKind::EnforcementDegraded:
      return "sarn.EnforcementDegraded";
    case AuditEventKind::PolicyHash:
      return "sarn.PolicyHash";
    case AuditEventKind::NetworkPolicyApplied:
      return "sarn.NetworkPolicyApplied";
    case AuditEventKind::SandboxTornDown:
      return "sarn.SandboxTornDown";
    case AuditEventKind::ConfigRejected:
      return "sarn.ConfigRejected";
    case AuditEventKind::SandboxIdentity:
      return "sarn.SandboxIdentity";
  }
  return {};
}

AuditEvent& AuditEvent::str(std::string_view key, std::string_view value) {
  return push_field(key, support::json::quoted(value));
}

AuditEvent& AuditEvent::push_field(std::string_view key, std::string_view json) {
  std::string field;
  field.reserve(key.size() + json.size() + 3);
  field += '"';
  field += key;
  field += "\":";
  field += json;
  fields_.push_back(std::move(field));
  return *this;
}

std::string AuditEvent::to_json_line() const {
  std::string out = "{\"event\":\"";
  out += event_name(kind_);
  out += '"';
  for (const auto& field : fields_) {
    out += ',';
    out += field;
  }
  out += '}';
  return out;
}

}  // namespace kost_common::audit
