#include <string>
#include <utility>
#include <vector>

#include "kost_common/config_contract_adapters/dev/sections.hpp"

namespace kost_common::config_contract_adapters::dev::sections {
namespace {

namespace stable = sarn_config_contract::dev::stable;

// The common record numbers these values differently; they travel by name.
wire::ProcessContainerUiIsolation isolation(stable::ProcessContainerUiIsolation value) {
  using I = stable::ProcessContainerUiIsolation;
  switch (value) {
    case I::Container:
      return wire::ProcessContainerUiIsolation::container;
    case I::Desktop:
      return wire::ProcessContainerUiIsolation::desktop;
    case I::Handles:
      return wire::ProcessContainerUiIsolation::handles;
    case I::Atoms:
      break;
  }
  return wire::ProcessContainerUiIsolation::atoms;
}

models::ClipboardPolicy clipboard(stable::UiClipboard value) {
  using C = stable::UiClipboard;
  switch (value) {
    case C::None:
      return models::ClipboardPolicy::none;
    case C::Read:
      return models::ClipboardPolicy::read;
    case C::Write:
      return models::ClipboardPolicy::write;
    case C::All:
      break;
  }
  return models::ClipboardPolicy::all;
}

}  // namespace

wire::Process convert_process(stable::Process in) {
  return wire::Process{std::move(in.command_line).into_string(), std::move(in.cwd), std::move(in.env), in.timeout,
                       in.inherit_default_env};
}

wire::Filesystem convert_filesystem(stable::Filesystem in) {
  return wire::Filesystem{std::move(in.readwrite_paths), std::move(in.readonly_paths), std::move(in.denied_paths)};
}

wire::ProcessContainer convert_process_container(stable::ProcessContainer in) {
  wire::ProcessContainer out;
  out.leastPrivilege = in.least_privilege;
  out.learningMode = in.learning_mode;
  if (in.capabilities) {
    std::vector<std::string> names;
    names.reserve(in.capabilities->size());
    for (auto& capability : *in.capabilities) names.push_back(std::move(capability).into_string());
    out.capabilities = std::move(names);
  }
  if (in.capture_denials) out.captureDenials = convert_capture_denials(std::move(*in.capture_denials));
  if (in.ui) out.ui = convert_process_container_ui(std::move(*in.ui));
  if (in.filesystem) out.filesystem = wire::ProcessContainerFilesystem{std::move(in.filesystem->enumerate_paths)};
  if (in.network) out.network = wire::ProcessContainerNetwork{std::move(in.network->allowed_proxy_peer)};
  return out;
}

wire::ProcessContainerUi convert_process_container_ui(stable::ProcessContainerUi in) {
  wire::ProcessContainerUi out;
  if (in.isolation) out.isolation = isolation(*in.isolation);
  out.desktopSystemControl = in.desktop_system_control;
  out.systemSettings = std::move(in.system_settings);
  out.ime = in.ime;
  return out;
}

wire::CaptureDenials convert_capture_denials(stable::CaptureDenials in) {
  wire::CaptureDenials out;
  if (in.mode) {
    out.mode = *in.mode == stable::CaptureDenialsMode::Allow ? models::CaptureDenialsMode::allow
                                                             : models::CaptureDenialsMode::block;
  }
  out.outputPath = std::move(in.output_path);
  out.retainEtl = in.retain_etl;
  return out;
}

wire::Seatbelt convert_seatbelt(stable::Seatbelt in) {
  wire::Seatbelt out;
  out.profileOverride = std::move(in.profile_override);
  out.guiAccess = in.gui_access;
  out.nestedPty = in.nested_pty;
  out.keychainAccess = in.keychain_access;
  out.extraMachLookups = std::move(in.extra_mach_lookups);
  return out;
}

wire::Ui convert_ui(const stable::Ui& in) {
  wire::Ui out;
  out.disable = in.disable;
  out.injection = in.injection;
  if (in.clipboard) out.clipboard = clipboard(*in.clipboard);
  return out;
}

}  // namespace kost_common::config_contract_adapters::dev::sections
