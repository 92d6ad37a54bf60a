#pragma once

// The provision request of a WSL container. Its `wslc` section is not the
// one-shot request's: it has only the `provision` key.

#include <string>
#include <type_traits>

#include "contract/dev/network.hpp"
#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/state_aware/phase_markers.hpp"
#include "contract/dev/version.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::provision::wslc {

using primitives::OptionalField;
using support::json::field;

enum class WslcContainment { Wslc };
constexpr auto enum_table(std::type_identity<WslcContainment>) {
  return support::json::string_marker(WslcContainment::Wslc, "wslc");
}

struct WslcProvision {
  OptionalField<std::string> image;
  OptionalField<std::string> image_tar_path;
};
constexpr auto record_table(std::type_identity<WslcProvision>) {
  return support::json::record<WslcProvision>("WslcProvision", field<&WslcProvision::image>("image"),
                                              field<&WslcProvision::image_tar_path>("imageTarPath"));
}

struct StateAwareWslc {
  OptionalField<WslcProvision> provision;
};
constexpr auto record_table(std::type_identity<StateAwareWslc>) {
  return support::json::record<StateAwareWslc>("StateAwareWslc", field<&StateAwareWslc::provision>("provision"));
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version`, `phase`
// and `containment` hold nothing but their markers. The request is the same
// in every family that has it but for the version it names.
template <class VersionMarker>
struct BasicWslcProvisionRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  VersionMarker version{};
  ProvisionPhase phase = ProvisionPhase::Provision;
  WslcContainment containment = WslcContainment::Wslc;
  OptionalField<stable::Filesystem> filesystem;
  OptionalField<network::Network> network;
  OptionalField<stable::Telemetry> telemetry;
  OptionalField<StateAwareWslc> wslc;
};
template <class VersionMarker>
constexpr auto record_table(std::type_identity<BasicWslcProvisionRequest<VersionMarker>>) {
  using R = BasicWslcProvisionRequest<VersionMarker>;
  return support::json::record<R>("WslcProvisionRequest", field<&R::schema>("$schema"), field<&R::comment>("_comment"),
                                  field<&R::version>("version").required(), field<&R::phase>("phase").required(),
                                  field<&R::containment>("containment").required(), field<&R::filesystem>("filesystem"),
                                  field<&R::network>("network"), field<&R::telemetry>("telemetry"),
                                  field<&R::wslc>("wslc"));
}

using WslcProvisionRequest = BasicWslcProvisionRequest<Version>;

support::Result<WslcProvisionRequest, support::json::PathError> read_dev_wslc_provision_request(
    support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::provision::wslc
