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
// `phase` hold nothing but their markers. The request is the same in every
// family that has it but for the version it names.
template <class VersionMarker>
struct BasicDeprovisionRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  VersionMarker version{};
  DeprovisionPhase phase = DeprovisionPhase::Deprovision;
  std::string sandbox_id;
  OptionalField<stable::Telemetry> telemetry;
};
template <class VersionMarker>
constexpr auto record_table(std::type_identity<BasicDeprovisionRequest<VersionMarker>>) {
  using R = BasicDeprovisionRequest<VersionMarker>;
  return support::json::record<R>("DeprovisionRequest", field<&R::schema>("$schema"), field<&R::comment>("_comment"),
                                  field<&R::version>("version").required(), field<&R::phase>("phase").required(),
                                  field<&R::sandbox_id>("sandboxId").required(), field<&R::telemetry>("telemetry"));
}

using DeprovisionRequest = BasicDeprovisionRequest<Version>;

support::Result<DeprovisionRequest, support::json::PathError> read_dev_deprovision_request(
    support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::deprovision
