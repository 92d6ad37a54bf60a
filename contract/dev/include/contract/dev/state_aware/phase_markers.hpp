#pragma once

// Phase markers: each accepts one text and holds nothing; a lifecycle
// record's type is its phase.

#include <type_traits>

#include "support/json/enum_reader.hpp"

namespace sarn_config_contract::dev::state_aware {

enum class ProvisionPhase { Provision };
constexpr auto enum_table(std::type_identity<ProvisionPhase>) {
  return support::json::string_marker(ProvisionPhase::Provision, "provision");
}

enum class StartPhase { Start };
constexpr auto enum_table(std::type_identity<StartPhase>) {
  return support::json::string_marker(StartPhase::Start, "start");
}

enum class ExecPhase { Exec };
constexpr auto enum_table(std::type_identity<ExecPhase>) {
  return support::json::string_marker(ExecPhase::Exec, "exec");
}

enum class StopPhase { Stop };
constexpr auto enum_table(std::type_identity<StopPhase>) {
  return support::json::string_marker(StopPhase::Stop, "stop");
}

enum class DeprovisionPhase { Deprovision };
constexpr auto enum_table(std::type_identity<DeprovisionPhase>) {
  return support::json::string_marker(DeprovisionPhase::Deprovision, "deprovision");
}

}  // namespace sarn_config_contract::dev::state_aware
