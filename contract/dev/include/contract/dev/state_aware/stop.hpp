#pragma once

// The request of the stop phase.

#include <string>
#include <type_traits>

#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/state_aware/phase_markers.hpp"
#include "contract/dev/version.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::stop {

using primitives::OptionalField;
using support::json::field;

// `$schema` is held as `schema`, `_comment` as `comment`; `version` and
// `phase` hold nothing but their markers.
struct StopRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  StopPhase phase = StopPhase::Stop;
  std::string sandbox_id;
  OptionalField<stable::Telemetry> telemetry;
};
constexpr auto record_table(std::type_identity<StopRequest>) {
  return support::json::record<StopRequest>(
      "StopRequest", field<&StopRequest::schema>("$schema"), field<&StopRequest::comment>("_comment"),
      field<&StopRequest::version>("version").required(), field<&StopRequest::phase>("phase").required(),
      field<&StopRequest::sandbox_id>("sandboxId").required(), field<&StopRequest::telemetry>("telemetry"));
}

support::Result<StopRequest, support::json::PathError> read_dev_stop_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::stop
