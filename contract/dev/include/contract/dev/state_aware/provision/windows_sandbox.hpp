#pragma once

// The provision request of a Windows Sandbox.

#include <string>
#include <type_traits>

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

namespace sarn_config_contract::dev::state_aware::provision::windows_sandbox {

using primitives::OptionalField;
using support::json::field;

enum class WindowsSandboxContainment { WindowsSandbox };
constexpr auto enum_table(std::type_identity<WindowsSandboxContainment>) {
  return support::json::string_marker(WindowsSandboxContainment::WindowsSandbox, "windows_sandbox");
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version`, `phase`
// and `containment` hold nothing but their markers.
struct WindowsSandboxProvisionRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  ProvisionPhase phase = ProvisionPhase::Provision;
  WindowsSandboxContainment containment = WindowsSandboxContainment::WindowsSandbox;
  OptionalField<stable::Filesystem> filesystem;
  OptionalField<stable::Telemetry> telemetry;
};
constexpr auto record_table(std::type_identity<WindowsSandboxProvisionRequest>) {
  using R = WindowsSandboxProvisionRequest;
  return support::json::record<R>("WindowsSandboxProvisionRequest", field<&R::schema>("$schema"),
                                  field<&R::comment>("_comment"), field<&R::version>("version").required(),
                                  field<&R::phase>("phase").required(),
                                  field<&R::containment>("containment").required(), field<&R::filesystem>("filesystem"),
                                  field<&R::telemetry>("telemetry"));
}

support::Result<WindowsSandboxProvisionRequest, support::json::PathError> read_dev_windows_sandbox_provision_request(
    support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::provision::windows_sandbox
