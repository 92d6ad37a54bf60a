#pragma once

// The request of the start phase.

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

namespace sarn_config_contract::dev::state_aware::start {

using primitives::OptionalField;
using support::json::field;

// `$schema` is held as `schema`, `_comment` as `comment`; `version` and
// `phase` hold nothing but their markers.
struct StartRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  StartPhase phase = StartPhase::Start;
  std::string sandbox_id;
  OptionalField<stable::Telemetry> telemetry;
};
constexpr auto record_table(std::type_identity<StartRequest>) {
  return support::json::record<StartRequest>(
      "StartRequest", field<&StartRequest::schema>("$schema"), field<&StartRequest::comment>("_comment"),
      field<&StartRequest::version>("version").required(), field<&StartRequest::phase>("phase").required(),
      field<&StartRequest::sandbox_id>("sandboxId").required(), field<&StartRequest::telemetry>("telemetry"));
}

support::Result<StartRequest, support::json::PathError> read_dev_start_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::start
