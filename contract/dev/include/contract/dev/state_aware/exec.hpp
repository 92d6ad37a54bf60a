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
// `phase` hold nothing but their markers. The request is the same in every
// family that has it but for the version it names.
template <class VersionMarker>
struct BasicExecRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  VersionMarker version{};
  ExecPhase phase = ExecPhase::Exec;
  std::string sandbox_id;
  stable::Process process;
  OptionalField<network::Network> network;
  OptionalField<stable::RuntimeConfig> runtime_config;
  OptionalField<stable::Telemetry> telemetry;
};
template <class VersionMarker>
constexpr auto record_table(std::type_identity<BasicExecRequest<VersionMarker>>) {
  using R = BasicExecRequest<VersionMarker>;
  return support::json::record<R>("ExecRequest", field<&R::schema>("$schema"), field<&R::comment>("_comment"),
                                  field<&R::version>("version").required(), field<&R::phase>("phase").required(),
                                  field<&R::sandbox_id>("sandboxId").required(),
                                  field<&R::process>("process").required(), field<&R::network>("network"),
                                  field<&R::runtime_config>("runtimeConfig"), field<&R::telemetry>("telemetry"));
}

using ExecRequest = BasicExecRequest<Version>;

support::Result<ExecRequest, support::json::PathError> read_dev_exec_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::exec
