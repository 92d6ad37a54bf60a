#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kost_common/model_enums.hpp"
#include "kost_common/wire.hpp"
#include "support/json/value.hpp"

namespace kost_common::common_request_ir {

// The containment a request names, as the adapters store it (by name, from
// each family's own enum). Absent means the request named none.
enum class IrContainment : std::uint8_t {
  process = 0,
  processcontainer = 1,
  vm = 2,
  windows_sandbox = 3,
  lxc = 4,
  microvm = 5,
  hyperlight = 6,
  wslc = 7,
  seatbelt = 8,
  isolation_session = 9,
  bubblewrap = 10,
};

// "process", "processcontainer", ... "bubblewrap": the name as requests
// write it, in the order of the values.
inline constexpr std::array<std::string_view, 11> kIrContainmentTexts{
    "process",  "processcontainer",  "vm",        "windows_sandbox", "lxc", "microvm", "hyperlight", "wslc",
    "seatbelt", "isolation_session", "bubblewrap"};

std::string_view to_text(IrContainment value);

enum class IrPhase : std::uint8_t { one_shot, provision, start, exec, stop, deprovision };

// The version-neutral request that every contract family's adapter fills and
// only the normalisers read. Every section is absent when the request did not
// have it.
struct CommonRequestIR {
  std::optional<std::string> schema;            // `$schema`; not used by the normalisers
  std::optional<support::json::Value> comment;  // `_comment`, a JSON null kept as such
  IrPhase phase = IrPhase::one_shot;
  std::optional<std::string> sandbox_id;
  std::optional<std::string> container_id;
  std::optional<IrContainment> containment;
  models::ContractVersion contract_version = models::contract_v0_10_0_alpha;
  // The directional network form is admitted (0.8.0-alpha on).
  bool strict_network_schema = false;
  // The back end's default child environment applies (0.9.0-alpha on).
  bool default_env_rules = false;

  std::optional<wire::Process> process;
  std::optional<wire::Filesystem> filesystem;
  std::optional<wire::Network> network;
  std::optional<wire::RuntimeConfig> runtime_config;
  std::optional<wire::ProcessContainer> process_container;
  std::optional<wire::Lxc> lxc;
  std::optional<wire::Seatbelt> seatbelt;
  std::optional<wire::Wslc> wslc;
  std::optional<wire::WindowsSandbox> windows_sandbox;
  std::optional<wire::Hyperlight> hyperlight;
  std::optional<wire::Test> test;
  std::optional<wire::Lifecycle> lifecycle;
  std::optional<wire::Fallback> fallback;
  std::optional<wire::Ui> ui;
  std::optional<wire::Telemetry> telemetry;
};

}  // namespace kost_common::common_request_ir
