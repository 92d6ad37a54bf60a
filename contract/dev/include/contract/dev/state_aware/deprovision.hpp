#pragma once

// The request of the deprovision phase.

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

namespace sarn_config_contract::dev::state_aware::deprovision {

using primitives::OptionalField;
using support::json::field;

// `$schema` is held as `schema`, `_comment` as `comment`; `version` and
// `phase` hold nothing but their markers.
struct DeprovisionRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  DeprovisionPhase phase = DeprovisionPhase::Deprovision;
  std::string sandbox_id;
  OptionalField<stable::Telemetry> telemetry;
};
constexpr auto record_table(std::type_identity<DeprovisionRequest>) {
  return support::json::record<DeprovisionRequest>(
      "DeprovisionRequest", field<&DeprovisionRequest::schema>("$schema"), field<&DeprovisionRequest::comment>("_comment"),
      field<&DeprovisionRequest::version>("version").required(), field<&DeprovisionRequest::phase>("phase").required(),
      field<&DeprovisionRequest::sandbox_id>("sandboxId").required(), field<&DeprovisionRequest::telemetry>("telemetry"));
}

support::Result<DeprovisionRequest, support::json::PathError> read_dev_deprovision_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::deprovision
