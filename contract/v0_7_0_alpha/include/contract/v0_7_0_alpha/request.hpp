#pragma once

// The request of this family, one-shot only, and its sections: those of
// 0.8.0-alpha and 0.10.0-alpha where the keys are the same.

#include <string>
#include <type_traits>
#include <vector>

#include "contract/dev/stable.hpp"
#include "contract/v0_7_0_alpha/network.hpp"
#include "contract/v0_7_0_alpha/primitives.hpp"
#include "contract/v0_7_0_alpha/version.hpp"
#include "contract/v0_8_0_alpha/request.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_7_0_alpha::request {

using dev::stable::Fallback;
using dev::stable::Filesystem;
using dev::stable::Lifecycle;
using dev::stable::Lxc;
using dev::stable::ProcessContainerUi;
using dev::stable::ProcessContainerUiIsolation;
using dev::stable::Ui;
using dev::stable::UiClipboard;
using primitives::OptionalField;
using published::v0_8_0_alpha::request::Containment;
using published::v0_8_0_alpha::request::LaunchMethod;
using published::v0_8_0_alpha::request::Process;
using published::v0_8_0_alpha::request::Seatbelt;
using support::json::field;

// Capability names are plain texts here, checked by nobody while reading.
struct ProcessContainer {
  OptionalField<bool> least_privilege;
  OptionalField<std::vector<std::string>> capabilities;
  OptionalField<ProcessContainerUi> ui;
};
constexpr auto record_table(std::type_identity<ProcessContainer>) {
  return support::json::record<ProcessContainer>(
      "ProcessContainer", field<&ProcessContainer::least_privilege>("leastPrivilege"),
      field<&ProcessContainer::capabilities>("capabilities"), field<&ProcessContainer::ui>("ui"));
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version` holds
// nothing but the marker.
struct Request {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_7_0Alpha;
  OptionalField<std::string> container_id;
  OptionalField<Containment> containment;
  OptionalField<Lifecycle> lifecycle;
  Process process;
  OptionalField<Filesystem> filesystem;
  OptionalField<Fallback> fallback;
  OptionalField<network::Network> network;
  OptionalField<Ui> ui;
  OptionalField<ProcessContainer> process_container;
  OptionalField<Lxc> lxc;
  OptionalField<Seatbelt> seatbelt;
};
constexpr auto record_table(std::type_identity<Request>) {
  return support::json::record<Request>(
      "Request", field<&Request::schema>("$schema"), field<&Request::comment>("_comment"),
      field<&Request::version>("version").required(), field<&Request::container_id>("containerId"),
      field<&Request::containment>("containment"), field<&Request::lifecycle>("lifecycle"),
      field<&Request::process>("process").required(), field<&Request::filesystem>("filesystem"),
      field<&Request::fallback>("fallback"), field<&Request::network>("network"), field<&Request::ui>("ui"),
      field<&Request::process_container>("processContainer").alias("appContainer"), field<&Request::lxc>("lxc"),
      field<&Request::seatbelt>("seatbelt").alias("macos_sandbox"));
}

// Reads the whole root value as a Request, tracking the error path.
support::Result<Request, support::json::PathError> read_v0_7_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_7_0_alpha::request
