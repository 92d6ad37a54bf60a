#pragma once

// The request of the exec phase: one command in a provisioned sandbox.

#include <string>
#include <type_traits>

#include "contract/dev/network.hpp"
#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/state_aware/phase_markers.hpp"
#include "contract/dev/version.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::exec {

using primitives::OptionalField;
using support::json::field;

// `$schema` is held as `schema`, `_comment` as `comment`; `version` and
// `phase` hold nothing but their markers.
struct ExecRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  ExecPhase phase = ExecPhase::Exec;
  std::string sandbox_id;
  stable::Process process;
  OptionalField<network::Network> network;
  OptionalField<stable::RuntimeConfig> runtime_config;
  OptionalField<stable::Telemetry> telemetry;
};
constexpr auto record_table(std::type_identity<ExecRequest>) {
  return support::json::record<ExecRequest>(
      "ExecRequest", field<&ExecRequest::schema>("$schema"), field<&ExecRequest::comment>("_comment"),
      field<&ExecRequest::version>("version").required(), field<&ExecRequest::phase>("phase").required(),
      field<&ExecRequest::sandbox_id>("sandboxId").required(), field<&ExecRequest::process>("process").required(),
      field<&ExecRequest::network>("network"), field<&ExecRequest::runtime_config>("runtimeConfig"),
      field<&ExecRequest::telemetry>("telemetry"));
}

support::Result<ExecRequest, support::json::PathError> read_dev_exec_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::exec
