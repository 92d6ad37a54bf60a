#include <optional>
#include <utility>

#include "kost_common/config_contract_adapters/dev/common.hpp"
#include "kost_common/config_contract_adapters/dev/one_shot.hpp"

namespace kost_common::config_contract_adapters::dev::one_shot {
namespace {

namespace contract = sarn_config_contract::dev;
using common_request_ir::IrContainment;
using contract::one_shot::Containment;

IrContainment containment(Containment value) {
  switch (value) {
    case Containment::Process:
      return IrContainment::process;
    case Containment::ProcessContainer:
      return IrContainment::processcontainer;
    case Containment::Lxc:
      return IrContainment::lxc;
    case Containment::Bubblewrap:
      return IrContainment::bubblewrap;
    case Containment::Seatbelt:
      return IrContainment::seatbelt;
    case Containment::Vm:
      return IrContainment::vm;
    case Containment::WindowsSandbox:
      return IrContainment::windows_sandbox;
    case Containment::Microvm:
      return IrContainment::microvm;
    case Containment::Hyperlight:
      return IrContainment::hyperlight;
    case Containment::Wslc:
      return IrContainment::wslc;
    case Containment::IsolationSession:
      break;
  }
  return IrContainment::isolation_session;
}

// The common record numbers these values differently; they travel by name.
wire::ProcessContainerUiIsolation isolation(contract::stable::ProcessContainerUiIsolation value) {
  using I = contract::stable::ProcessContainerUiIsolation;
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

models::ClipboardPolicy clipboard(contract::stable::UiClipboard value) {
  using C = contract::stable::UiClipboard;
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

models::HyperlightRuntime runtime(contract::experimental::HyperlightRuntime value) {
  using R = contract::experimental::HyperlightRuntime;
  switch (value) {
    case R::Agent:
      return models::HyperlightRuntime::agent;
    case R::Python:
      return models::HyperlightRuntime::python;
    case R::PythonShell:
      return models::HyperlightRuntime::python_shell;
    case R::Node:
      return models::HyperlightRuntime::node;
    case R::Bash:
      return models::HyperlightRuntime::bash;
    case R::DotnetJit:
      break;
  }
  return models::HyperlightRuntime::dotnet_jit;
}

wire::Process process(contract::stable::Process in) {
  return wire::Process{std::move(in.command_line).into_string(), std::move(in.cwd), std::move(in.env), in.timeout,
                       in.inherit_default_env};
}

wire::ProcessContainer process_container(contract::stable::ProcessContainer in) {
  wire::ProcessContainer out;
  out.leastPrivilege = in.least_privilege;
  out.learningMode = in.learning_mode;
  if (in.capabilities) {
    std::vector<std::string> names;
    names.reserve(in.capabilities->size());
    for (auto& capability : *in.capabilities) names.push_back(std::move(capability).into_string());
    out.capabilities = std::move(names);
  }
  if (in.capture_denials) {
    wire::CaptureDenials capture;
    if (in.capture_denials->mode) {
      capture.mode = *in.capture_denials->mode == contract::stable::CaptureDenialsMode::Allow
                         ? models::CaptureDenialsMode::allow
                         : models::CaptureDenialsMode::block;
    }
    capture.outputPath = std::move(in.capture_denials->output_path);
    capture.retainEtl = in.capture_denials->retain_etl;
    out.captureDenials = std::move(capture);
  }
  if (in.ui) {
    wire::ProcessContainerUi ui;
    if (in.ui->isolation) ui.isolation = isolation(*in.ui->isolation);
    ui.desktopSystemControl = in.ui->desktop_system_control;
    ui.systemSettings = std::move(in.ui->system_settings);
    ui.ime = in.ui->ime;
    out.ui = std::move(ui);
  }
  if (in.filesystem) out.filesystem = wire::ProcessContainerFilesystem{std::move(in.filesystem->enumerate_paths)};
  if (in.network) out.network = wire::ProcessContainerNetwork{std::move(in.network->allowed_proxy_peer)};
  return out;
}

wire::Wslc wslc(contract::wslc::OneShotWslc in) {
  wire::Wslc out;
  out.targetOs = std::move(in.target_os);
  out.image = std::move(in.image);
  out.imageTarPath = std::move(in.image_tar_path);
  out.cpuCount = in.cpu_count;
  out.memoryMb = in.memory_mb;
  out.gpu = in.gpu;
  out.storagePath = std::move(in.storage_path);
  if (in.port_mappings) {
    std::vector<wire::PortMapping> mappings;
    mappings.reserve(in.port_mappings->size());
    for (const auto& mapping : *in.port_mappings) {
      mappings.push_back(
          wire::PortMapping{mapping.windows_port.get(), mapping.container_port.get(), wire::TransportProtocol::tcp});
    }
    out.portMappings = std::move(mappings);
  }
  return out;
}

}  // namespace

common_request_ir::CommonRequestIR into_common_request_ir(contract::one_shot::Request request) {
  common_request_ir::CommonRequestIR ir;
  ir.schema = std::move(request.schema);
  ir.comment = std::move(request.comment);
  ir.contract_version = models::contract_v0_10_0_alpha;
  ir.phase = common_request_ir::IrPhase::one_shot;
  ir.container_id = std::move(request.container_id);
  if (request.containment) ir.containment = containment(*request.containment);
  ir.strict_network_schema = true;
  ir.default_env_rules = true;

  ir.process = process(std::move(request.process));
  if (request.process_container) ir.process_container = process_container(std::move(*request.process_container));
  if (request.lxc) ir.lxc = wire::Lxc{std::move(request.lxc->distribution), std::move(request.lxc->release)};
  if (request.filesystem) {
    ir.filesystem = wire::Filesystem{std::move(request.filesystem->readwrite_paths),
                                     std::move(request.filesystem->readonly_paths),
                                     std::move(request.filesystem->denied_paths)};
  }
  if (request.network) ir.network = common::convert_network(std::move(*request.network));
  if (request.runtime_config) ir.runtime_config = wire::RuntimeConfig{std::move(request.runtime_config->network_proxy)};
  if (request.seatbelt) {
    // This family has no launch method; it stays absent.
    wire::Seatbelt seatbelt;
    seatbelt.profileOverride = std::move(request.seatbelt->profile_override);
    seatbelt.guiAccess = request.seatbelt->gui_access;
    seatbelt.nestedPty = request.seatbelt->nested_pty;
    seatbelt.keychainAccess = request.seatbelt->keychain_access;
    seatbelt.extraMachLookups = std::move(request.seatbelt->extra_mach_lookups);
    ir.seatbelt = std::move(seatbelt);
  }
  if (request.test) ir.test = wire::Test{std::move(request.test->message)};
  if (request.windows_sandbox) {
    ir.windows_sandbox = wire::WindowsSandbox{request.windows_sandbox->idle_timeout_ms,
                                              request.windows_sandbox->idle_timeout,
                                              std::move(request.windows_sandbox->daemon_pipe_name)};
  }
  if (request.wslc) ir.wslc = wslc(std::move(*request.wslc));
  if (request.hyperlight) {
    wire::Hyperlight hyperlight;
    if (request.hyperlight->runtime) hyperlight.runtime = runtime(*request.hyperlight->runtime);
    ir.hyperlight = hyperlight;
  }
  if (request.lifecycle) {
    ir.lifecycle = wire::Lifecycle{request.lifecycle->destroy_on_exit, request.lifecycle->preserve_policy};
  }
  if (request.fallback) ir.fallback = wire::Fallback{request.fallback->allow_dacl_mutation};
  if (request.ui) {
    wire::Ui ui;
    ui.disable = request.ui->disable;
    ui.injection = request.ui->injection;
    if (request.ui->clipboard) ui.clipboard = clipboard(*request.ui->clipboard);
    ir.ui = ui;
  }
  if (request.telemetry) ir.telemetry = wire::Telemetry{request.telemetry->enabled};
  return ir;
}

}  // namespace kost_common::config_contract_adapters::dev::one_shot
