#pragma once

// The request of this family, one-shot only, and its sections. Sections
// with the keys of 0.10.0-alpha are that family's records.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "contract/dev/stable.hpp"
#include "contract/v0_8_0_alpha/network.hpp"
#include "contract/v0_8_0_alpha/primitives.hpp"
#include "contract/v0_8_0_alpha/version.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_8_0_alpha::request {

using dev::stable::CaptureDenials;
using dev::stable::CaptureDenialsMode;
using dev::stable::Fallback;
using dev::stable::Filesystem;
using dev::stable::kCapabilityReservedText;
using dev::stable::Lifecycle;
using dev::stable::Lxc;
using dev::stable::ProcessContainerNetwork;
using dev::stable::ProcessContainerUi;
using dev::stable::ProcessContainerUiIsolation;
using dev::stable::RuntimeConfig;
using dev::stable::Ui;
using dev::stable::UiClipboard;
using primitives::NonEmptyString;
using primitives::OptionalField;
using support::json::field;

// The kind of sandbox the run asks for; the order gives each value's code.
enum class Containment { Process, ProcessContainer, Lxc, Bubblewrap, Seatbelt };
constexpr auto enum_table(std::type_identity<Containment>) {
  using C = Containment;
  return support::json::string_enum<C>("Containment", {{"process", C::Process},
                                                       {"processcontainer", C::ProcessContainer},
                                                       {"appcontainer", C::ProcessContainer},
                                                       {"lxc", C::Lxc},
                                                       {"bubblewrap", C::Bubblewrap},
                                                       {"seatbelt", C::Seatbelt},
                                                       {"macos_sandbox", C::Seatbelt}});
}

// How the command is started: directly, or in a Terminal window.
enum class LaunchMethod { Exec, Open };
constexpr auto enum_table(std::type_identity<LaunchMethod>) {
  return support::json::string_enum<LaunchMethod>("LaunchMethod",
                                                  {{"exec", LaunchMethod::Exec}, {"open", LaunchMethod::Open}});
}

// This family's refusal of a comma says no more than that.
inline constexpr std::string_view kCapabilityCommaText =
    "capability must not contain a comma; provide multiple capabilities as separate array entries";

using ProcessContainerCapability = dev::stable::BasicProcessContainerCapability<kCapabilityCommaText>;

// No "inheritDefaultEnv" yet.
struct Process {
  NonEmptyString command_line;
  OptionalField<std::string> cwd;
  OptionalField<std::vector<std::string>> env;
  OptionalField<std::uint32_t> timeout;
};
constexpr auto record_table(std::type_identity<Process>) {
  return support::json::record<Process>("Process", field<&Process::command_line>("commandLine").required(),
                                        field<&Process::cwd>("cwd"), field<&Process::env>("env"),
                                        field<&Process::timeout>("timeout"));
}

struct Seatbelt {
  OptionalField<std::string> profile_override;
  OptionalField<bool> gui_access;
  OptionalField<LaunchMethod> launch_method;
  OptionalField<bool> nested_pty;
  OptionalField<bool> keychain_access;
  OptionalField<std::vector<std::string>> extra_mach_lookups;
};
constexpr auto record_table(std::type_identity<Seatbelt>) {
  return support::json::record<Seatbelt>(
      "Seatbelt", field<&Seatbelt::profile_override>("profileOverride"), field<&Seatbelt::gui_access>("guiAccess"),
      field<&Seatbelt::launch_method>("launchMethod"), field<&Seatbelt::nested_pty>("nestedPty"),
      field<&Seatbelt::keychain_access>("keychainAccess"), field<&Seatbelt::extra_mach_lookups>("extraMachLookups"));
}

// No "filesystem" part yet.
struct ProcessContainer {
  OptionalField<bool> least_privilege;
  OptionalField<bool> learning_mode;
  OptionalField<std::vector<ProcessContainerCapability>> capabilities;
  OptionalField<CaptureDenials> capture_denials;
  OptionalField<ProcessContainerUi> ui;
  OptionalField<ProcessContainerNetwork> network;
};
constexpr auto record_table(std::type_identity<ProcessContainer>) {
  return support::json::record<ProcessContainer>(
      "ProcessContainer", field<&ProcessContainer::least_privilege>("leastPrivilege"),
      field<&ProcessContainer::learning_mode>("learningMode"), field<&ProcessContainer::capabilities>("capabilities"),
      field<&ProcessContainer::capture_denials>("captureDenials"), field<&ProcessContainer::ui>("ui"),
      field<&ProcessContainer::network>("network"));
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version` holds
// nothing but the marker.
struct Request {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  Version version = Version::V0_8_0Alpha;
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
  OptionalField<RuntimeConfig> runtime_config;
};
constexpr auto record_table(std::type_identity<Request>) {
  return support::json::record<Request>(
      "Request", field<&Request::schema>("$schema"), field<&Request::comment>("_comment"),
      field<&Request::version>("version").required(), field<&Request::container_id>("containerId"),
      field<&Request::containment>("containment"), field<&Request::lifecycle>("lifecycle"),
      field<&Request::process>("process").required(), field<&Request::filesystem>("filesystem"),
      field<&Request::fallback>("fallback"), field<&Request::network>("network"), field<&Request::ui>("ui"),
      field<&Request::process_container>("processContainer").alias("appContainer"), field<&Request::lxc>("lxc"),
      field<&Request::seatbelt>("seatbelt").alias("macos_sandbox"), field<&Request::runtime_config>("runtimeConfig"));
}

// Reads the whole root value as a Request, tracking the error path.
support::Result<Request, support::json::PathError> read_v0_8_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_8_0_alpha::request
