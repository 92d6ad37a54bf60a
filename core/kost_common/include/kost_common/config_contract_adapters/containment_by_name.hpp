#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>

#include "kost_common/common_request_ir.hpp"
#include "support/json/enum_reader.hpp"

// Every contract family spells its containments as the common record names
// them (its aliases aside), so a family's containment is re-coded by that
// name rather than by its number, which differs from family to family.
namespace kost_common::config_contract_adapters {

// The common containment named by the main spelling of `value` in its
// family's enum table; none when no common containment has that name.
template <class Containment>
constexpr std::optional<common_request_ir::IrContainment> ir_containment_of(Containment value) {
  constexpr auto table = enum_table(std::type_identity<Containment>{});
  for (const auto& spelling : table.spellings) {
    if (spelling.value != value) continue;
    for (std::size_t i = 0; i < common_request_ir::kIrContainmentTexts.size(); ++i) {
      if (common_request_ir::kIrContainmentTexts[i] == spelling.text) {
        return static_cast<common_request_ir::IrContainment>(i);
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

template <class Containment>
consteval bool names_every_containment() {
  constexpr auto table = enum_table(std::type_identity<Containment>{});
  for (const auto& spelling : table.spellings) {
    if (!ir_containment_of(spelling.value)) return false;
  }
  return true;
}

template <class Containment>
common_request_ir::IrContainment containment_by_name(Containment value) {
  static_assert(names_every_containment<Containment>(), "a containment of this family has no common name");
  return *ir_containment_of(value);
}

}  // namespace kost_common::config_contract_adapters
