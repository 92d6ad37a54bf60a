#pragma once

// The one-shot request: one sandboxed run.

#include <string>
#include <type_traits>

#include "contract/dev/experimental.hpp"
#include "contract/dev/network.hpp"
#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/version.hpp"
#include "contract/dev/wslc.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::one_shot {

using primitives::OptionalField;
using support::json::field;

// The kind of sandbox the run asks for; the order gives each value's code.
enum class Containment {
  Process,
  ProcessContainer,
  Lxc,
  Bubblewrap,
  Seatbelt,
  Vm,
  WindowsSandbox,
  Microvm,
  Hyperlight,
  Wslc,
  IsolationSession,
};
constexpr auto enum_table(std::type_identity<Containment>) {
  using C = Containment;
  return support::json::string_enum<C>("Containment", {{"process", C::Process},
                                                       {"processcontainer", C::ProcessContainer},
                                                       {"appcontainer", C::ProcessContainer},
                                                       {"lxc", C::Lxc},
                                                       {"bubblewrap", C::Bubblewrap},
                                                       {"seatbelt", C::Seatbelt},
                                                       {"macos_sandbox", C::Seatbelt},
                                                       {"vm", C::Vm},
                                                       {"windows_sandbox", C::WindowsSandbox},
                                                       {"microvm", C::Microvm},
                                                       {"hyperlight", C::Hyperlight},
                                                       {"wslc", C::Wslc},
                                                       {"isolation_session", C::IsolationSession}});
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version` holds
// nothing but the marker.
struct Request {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_10_0Alpha;
  OptionalField<std::string> container_id;
  OptionalField<Containment> containment;
  OptionalField<stable::Lifecycle> lifecycle;
  stable::Process process;
  OptionalField<stable::Filesystem> filesystem;
  OptionalField<stable::Fallback> fallback;
  OptionalField<network::Network> network;
  OptionalField<stable::Ui> ui;
  OptionalField<stable::ProcessContainer> process_container;
  OptionalField<stable::Lxc> lxc;
  OptionalField<stable::Seatbelt> seatbelt;
  OptionalField<stable::RuntimeConfig> runtime_config;
  OptionalField<stable::Telemetry> telemetry;
  OptionalField<experimental::TestFeature> test;
  OptionalField<experimental::OneShotWindowsSandbox> windows_sandbox;
  OptionalField<wslc::OneShotWslc> wslc;
  OptionalField<experimental::OneShotHyperlight> hyperlight;
};
constexpr auto record_table(std::type_identity<Request>) {
  return support::json::record<Request>(
      "Request", field<&Request::schema>("$schema"), field<&Request::comment>("_comment"),
      field<&Request::version>("version").required(), field<&Request::container_id>("containerId"),
      field<&Request::containment>("containment"), field<&Request::lifecycle>("lifecycle"),
      field<&Request::process>("process").required(), field<&Request::filesystem>("filesystem"),
      field<&Request::fallback>("fallback"), field<&Request::network>("network"), field<&Request::ui>("ui"),
      field<&Request::process_container>("processContainer").alias("appContainer"), field<&Request::lxc>("lxc"),
      field<&Request::seatbelt>("seatbelt").alias("macos_sandbox"), field<&Request::runtime_config>("runtimeConfig"),
      field<&Request::telemetry>("telemetry"), field<&Request::test>("test"),
      field<&Request::windows_sandbox>("windowsSandbox"), field<&Request::wslc>("wslc"),
      field<&Request::hyperlight>("hyperlight"));
}

// Reads the whole root value as a Request, tracking the error path.
support::Result<Request, support::json::PathError> read_dev_one_shot_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::one_shot
