#pragma once

// The records of the one-shot request that the lifecycle requests reuse.
// Members are the keys in snake case; every optional field is an
// OptionalField.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "contract/dev/primitives.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::dev::stable {

using primitives::NonEmptyString;
using primitives::OptionalField;
using support::json::field;

// --- string enums -------------------------------------------------------------

enum class UiClipboard { None, Read, Write, All };
constexpr auto enum_table(std::type_identity<UiClipboard>) {
  return support::json::string_enum<UiClipboard>("UiClipboard", {{"none", UiClipboard::None},
                                                                 {"read", UiClipboard::Read},
                                                                 {"write", UiClipboard::Write},
                                                                 {"all", UiClipboard::All}});
}

enum class ProcessContainerUiIsolation { Container, Desktop, Handles, Atoms };
constexpr auto enum_table(std::type_identity<ProcessContainerUiIsolation>) {
  using I = ProcessContainerUiIsolation;
  return support::json::string_enum<I>(
      "ProcessContainerUiIsolation",
      {{"container", I::Container}, {"desktop", I::Desktop}, {"handles", I::Handles}, {"atoms", I::Atoms}});
}

enum class CaptureDenialsMode { Block, Allow };
constexpr auto enum_table(std::type_identity<CaptureDenialsMode>) {
  return support::json::string_enum<CaptureDenialsMode>(
      "CaptureDenialsMode", {{"block", CaptureDenialsMode::Block}, {"allow", CaptureDenialsMode::Allow}});
}

// --- the capability name --------------------------------------------------------

inline constexpr std::string_view kCapabilityCommaText =
    R"(capability must not contain a comma; provide multiple capabilities as separate array entries, for example ["internetClient", "privateNetworkClientServer"])";
inline constexpr std::string_view kCapabilityReservedText =
    "learningModeLogging and permissiveLearningMode are reserved; use learningMode, --audit, or captureDenials instead";

// Whether a capability name is one of the two reserved ones, compared
// without regard to ASCII letter case.
bool is_reserved_capability(std::string_view name);

// One capability of a process container, kept as written: no comma (refused
// with the family's `CommaText`) and not a reserved name. (`create` stands
// for the constructor function `new`, a reserved word here.)
template <const std::string_view& CommaText>
class BasicProcessContainerCapability {
 public:
  static support::Result<BasicProcessContainerCapability, std::string_view> create(std::string name) {
    if (name.find(',') != std::string::npos) return std::unexpected(CommaText);
    if (is_reserved_capability(name)) return std::unexpected(kCapabilityReservedText);
    return BasicProcessContainerCapability(std::move(name));
  }

  const std::string& str() const { return name_; }
  std::string into_string() && { return std::move(name_); }

  friend bool operator==(const BasicProcessContainerCapability&, const BasicProcessContainerCapability&) = default;

 private:
  explicit BasicProcessContainerCapability(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

using ProcessContainerCapability = BasicProcessContainerCapability<kCapabilityCommaText>;

}  // namespace sarn_config_contract::dev::stable

template <const std::string_view& CommaText>
struct support::json::ValueReader<sarn_config_contract::dev::stable::BasicProcessContainerCapability<CommaText>>
    : support::json::CheckedReader<sarn_config_contract::dev::stable::BasicProcessContainerCapability<CommaText>,
                                   std::string> {};

namespace sarn_config_contract::dev::stable {

// --- records ----------------------------------------------------------------------

struct Process {
  NonEmptyString command_line;
  OptionalField<std::string> cwd;
  OptionalField<std::vector<std::string>> env;
  OptionalField<bool> inherit_default_env;
  OptionalField<std::uint32_t> timeout;
};
constexpr auto record_table(std::type_identity<Process>) {
  return support::json::record<Process>("Process", field<&Process::command_line>("commandLine").required(),
                                        field<&Process::cwd>("cwd"), field<&Process::env>("env"),
                                        field<&Process::inherit_default_env>("inheritDefaultEnv"),
                                        field<&Process::timeout>("timeout"));
}

struct Filesystem {
  OptionalField<std::vector<std::string>> readwrite_paths;
  OptionalField<std::vector<std::string>> readonly_paths;
  OptionalField<std::vector<std::string>> denied_paths;
};
constexpr auto record_table(std::type_identity<Filesystem>) {
  return support::json::record<Filesystem>("Filesystem", field<&Filesystem::readwrite_paths>("readwritePaths"),
                                           field<&Filesystem::readonly_paths>("readonlyPaths"),
                                           field<&Filesystem::denied_paths>("deniedPaths"));
}

struct Lifecycle {
  OptionalField<bool> destroy_on_exit;
  OptionalField<bool> preserve_policy;
};
constexpr auto record_table(std::type_identity<Lifecycle>) {
  return support::json::record<Lifecycle>("Lifecycle", field<&Lifecycle::destroy_on_exit>("destroyOnExit"),
                                          field<&Lifecycle::preserve_policy>("preservePolicy"));
}

struct Fallback {
  OptionalField<bool> allow_dacl_mutation;
};
constexpr auto record_table(std::type_identity<Fallback>) {
  return support::json::record<Fallback>("Fallback", field<&Fallback::allow_dacl_mutation>("allowDaclMutation"));
}

struct Lxc {
  std::string distribution;
  std::string release;
};
constexpr auto record_table(std::type_identity<Lxc>) {
  return support::json::record<Lxc>("Lxc", field<&Lxc::distribution>("distribution").required(),
                                    field<&Lxc::release>("release").required());
}

struct Ui {
  OptionalField<bool> disable;
  OptionalField<UiClipboard> clipboard;
  OptionalField<bool> injection;
};
constexpr auto record_table(std::type_identity<Ui>) {
  return support::json::record<Ui>("Ui", field<&Ui::disable>("disable"), field<&Ui::clipboard>("clipboard"),
                                   field<&Ui::injection>("injection"));
}

struct Seatbelt {
  OptionalField<std::string> profile_override;
  OptionalField<bool> gui_access;
  OptionalField<bool> nested_pty;
  OptionalField<bool> keychain_access;
  OptionalField<std::vector<std::string>> extra_mach_lookups;
};
constexpr auto record_table(std::type_identity<Seatbelt>) {
  return support::json::record<Seatbelt>(
      "Seatbelt", field<&Seatbelt::profile_override>("profileOverride"), field<&Seatbelt::gui_access>("guiAccess"),
      field<&Seatbelt::nested_pty>("nestedPty"), field<&Seatbelt::keychain_access>("keychainAccess"),
      field<&Seatbelt::extra_mach_lookups>("extraMachLookups"));
}

struct RuntimeConfig {
  OptionalField<std::string> network_proxy;
};
constexpr auto record_table(std::type_identity<RuntimeConfig>) {
  return support::json::record<RuntimeConfig>("RuntimeConfig", field<&RuntimeConfig::network_proxy>("networkProxy"));
}

struct Telemetry {
  OptionalField<bool> enabled;
};
constexpr auto record_table(std::type_identity<Telemetry>) {
  return support::json::record<Telemetry>("Telemetry", field<&Telemetry::enabled>("enabled"));
}

struct CaptureDenials {
  OptionalField<CaptureDenialsMode> mode;
  OptionalField<std::string> output_path;
  OptionalField<bool> retain_etl;
};
constexpr auto record_table(std::type_identity<CaptureDenials>) {
  return support::json::record<CaptureDenials>("CaptureDenials", field<&CaptureDenials::mode>("mode"),
                                               field<&CaptureDenials::output_path>("outputPath"),
                                               field<&CaptureDenials::retain_etl>("retainEtl"));
}

struct ProcessContainerUi {
  OptionalField<ProcessContainerUiIsolation> isolation;
  OptionalField<bool> desktop_system_control;
  OptionalField<std::string> system_settings;
  OptionalField<bool> ime;
};
constexpr auto record_table(std::type_identity<ProcessContainerUi>) {
  return support::json::record<ProcessContainerUi>(
      "ProcessContainerUi", field<&ProcessContainerUi::isolation>("isolation"),
      field<&ProcessContainerUi::desktop_system_control>("desktopSystemControl"),
      field<&ProcessContainerUi::system_settings>("systemSettings"), field<&ProcessContainerUi::ime>("ime"));
}

struct ProcessContainerFilesystem {
  OptionalField<std::vector<std::string>> enumerate_paths;
};
constexpr auto record_table(std::type_identity<ProcessContainerFilesystem>) {
  return support::json::record<ProcessContainerFilesystem>(
      "ProcessContainerFilesystem", field<&ProcessContainerFilesystem::enumerate_paths>("enumeratePaths"));
}

struct ProcessContainerNetwork {
  OptionalField<std::string> allowed_proxy_peer;
};
constexpr auto record_table(std::type_identity<ProcessContainerNetwork>) {
  return support::json::record<ProcessContainerNetwork>(
      "ProcessContainerNetwork", field<&ProcessContainerNetwork::allowed_proxy_peer>("allowedProxyPeer"));
}

struct ProcessContainer {
  OptionalField<bool> least_privilege;
  OptionalField<bool> learning_mode;
  OptionalField<std::vector<ProcessContainerCapability>> capabilities;
  OptionalField<CaptureDenials> capture_denials;
  OptionalField<ProcessContainerUi> ui;
  OptionalField<ProcessContainerFilesystem> filesystem;
  OptionalField<ProcessContainerNetwork> network;
};
constexpr auto record_table(std::type_identity<ProcessContainer>) {
  return support::json::record<ProcessContainer>(
      "ProcessContainer", field<&ProcessContainer::least_privilege>("leastPrivilege"),
      field<&ProcessContainer::learning_mode>("learningMode"), field<&ProcessContainer::capabilities>("capabilities"),
      field<&ProcessContainer::capture_denials>("captureDenials"), field<&ProcessContainer::ui>("ui"),
      field<&ProcessContainer::filesystem>("filesystem"), field<&ProcessContainer::network>("network"));
}

}  // namespace sarn_config_contract::dev::stable
