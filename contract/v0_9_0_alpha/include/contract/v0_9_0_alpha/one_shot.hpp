#pragma once

// The one-shot request: one sandboxed run.

#include <string>
#include <type_traits>

#include "contract/v0_9_0_alpha/network.hpp"
#include "contract/v0_9_0_alpha/primitives.hpp"
#include "contract/v0_9_0_alpha/stable.hpp"
#include "contract/v0_9_0_alpha/version.hpp"
#include "contract/v0_9_0_alpha/wslc.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::one_shot {

using primitives::OptionalField;
using support::json::field;

// The kind of sandbox the run asks for; the order gives each value's code.
enum class Containment { Process, ProcessContainer, Lxc, Bubblewrap, Seatbelt, IsolationSession, Wslc };
constexpr auto enum_table(std::type_identity<Containment>) {
  using C = Containment;
  return support::json::string_enum<C>("Containment", {{"process", C::Process},
                                                       {"processcontainer", C::ProcessContainer},
                                                       {"appcontainer", C::ProcessContainer},
                                                       {"lxc", C::Lxc},
                                                       {"bubblewrap", C::Bubblewrap},
                                                       {"seatbelt", C::Seatbelt},
                                                       {"macos_sandbox", C::Seatbelt},
                                                       {"isolation_session", C::IsolationSession},
                                                       {"wslc", C::Wslc}});
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version` holds
// nothing but the marker.
struct Request {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_9_0Alpha;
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
  OptionalField<wslc::OneShotWslc> wslc;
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
      field<&Request::telemetry>("telemetry"), field<&Request::wslc>("wslc"));
}

// Reads the whole root value as a Request, tracking the error path.
support::Result<Request, support::json::PathError> read_v0_9_one_shot_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::one_shot
