#pragma once

// The one-shot settings of a WSL container.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "contract/dev/primitives.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/nonzero_u16.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::dev::wslc {

using primitives::OptionalField;
using support::json::field;
using support::json::NonZeroU16;

enum class TransportProtocol { Tcp };
constexpr auto enum_table(std::type_identity<TransportProtocol>) {
  return support::json::string_enum<TransportProtocol>("TransportProtocol", {{"tcp", TransportProtocol::Tcp}});
}

struct PortMapping {
  NonZeroU16 windows_port;
  NonZeroU16 container_port;
  TransportProtocol protocol = TransportProtocol::Tcp;  // its value when left out
};
constexpr auto record_table(std::type_identity<PortMapping>) {
  return support::json::record<PortMapping>(
      "PortMapping", field<&PortMapping::windows_port>("windowsPort").required(),
      field<&PortMapping::container_port>("containerPort").required(), field<&PortMapping::protocol>("protocol"));
}

struct OneShotWslc {
  OptionalField<std::string> target_os;
  OptionalField<std::string> image;
  OptionalField<std::string> image_tar_path;
  OptionalField<std::uint32_t> cpu_count;
  OptionalField<std::uint64_t> memory_mb;
  OptionalField<bool> gpu;
  OptionalField<std::string> storage_path;
  OptionalField<std::vector<PortMapping>> port_mappings;
};
constexpr auto record_table(std::type_identity<OneShotWslc>) {
  return support::json::record<OneShotWslc>(
      "OneShotWslc", field<&OneShotWslc::target_os>("targetOs"), field<&OneShotWslc::image>("image"),
      field<&OneShotWslc::image_tar_path>("imageTarPath"), field<&OneShotWslc::cpu_count>("cpuCount"),
      field<&OneShotWslc::memory_mb>("memoryMb"), field<&OneShotWslc::gpu>("gpu"),
      field<&OneShotWslc::storage_path>("storagePath"), field<&OneShotWslc::port_mappings>("portMappings"));
}

}  // namespace sarn_config_contract::dev::wslc
