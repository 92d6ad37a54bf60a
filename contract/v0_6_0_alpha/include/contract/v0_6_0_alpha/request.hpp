#pragma once

// The request of the oldest family, one-shot only. It has no "$schema",
// "_comment" or Seatbelt section; every other section is that of 0.7.0-alpha.

#include <string>
#include <type_traits>

#include "contract/v0_6_0_alpha/network.hpp"
#include "contract/v0_6_0_alpha/primitives.hpp"
#include "contract/v0_6_0_alpha/version.hpp"
#include "contract/v0_7_0_alpha/request.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_6_0_alpha::request {

using primitives::OptionalField;
using published::v0_7_0_alpha::request::Fallback;
using published::v0_7_0_alpha::request::Filesystem;
using published::v0_7_0_alpha::request::Lifecycle;
using published::v0_7_0_alpha::request::Lxc;
using published::v0_7_0_alpha::request::Process;
using published::v0_7_0_alpha::request::ProcessContainer;
using published::v0_7_0_alpha::request::ProcessContainerUi;
using published::v0_7_0_alpha::request::ProcessContainerUiIsolation;
using published::v0_7_0_alpha::request::Ui;
using published::v0_7_0_alpha::request::UiClipboard;
using support::json::field;

// The kind of sandbox the run asks for; the order gives each value's code.
// There is no Seatbelt yet.
enum class Containment { Process, ProcessContainer, Lxc, Bubblewrap };
constexpr auto enum_table(std::type_identity<Containment>) {
  using C = Containment;
  return support::json::string_enum<C>("Containment", {{"process", C::Process},
                                                       {"processcontainer", C::ProcessContainer},
                                                       {"appcontainer", C::ProcessContainer},
                                                       {"lxc", C::Lxc},
                                                       {"bubblewrap", C::Bubblewrap}});
}

// `version` holds nothing but the marker.
struct Request {
  Version version = Version::V0_6_0Alpha;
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
};
constexpr auto record_table(std::type_identity<Request>) {
  return support::json::record<Request>(
      "Request", field<&Request::version>("version").required(), field<&Request::container_id>("containerId"),
      field<&Request::containment>("containment"), field<&Request::lifecycle>("lifecycle"),
      field<&Request::process>("process").required(), field<&Request::filesystem>("filesystem"),
      field<&Request::fallback>("fallback"), field<&Request::network>("network"), field<&Request::ui>("ui"),
      field<&Request::process_container>("processContainer").alias("appContainer"), field<&Request::lxc>("lxc"));
}

// Reads the whole root value as a Request, tracking the error path.
support::Result<Request, support::json::PathError> read_v0_6_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_6_0_alpha::request
