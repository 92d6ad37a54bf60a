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
  return support::json::record<PortMapping>("PortMapping", field<&PortMapping::windows_port>("windowsPort").required(),
                                            field<&PortMapping::container_port>("containerPort").required(),
                                            field<&PortMapping::protocol>("protocol"));
}

// The same record in every family that has it but for the port mapping.
template <class Mapping>
struct BasicOneShotWslc {
  OptionalField<std::string> target_os;
  OptionalField<std::string> image;
  OptionalField<std::string> image_tar_path;
  OptionalField<std::uint32_t> cpu_count;
  OptionalField<std::uint64_t> memory_mb;
  OptionalField<bool> gpu;
  OptionalField<std::string> storage_path;
  OptionalField<std::vector<Mapping>> port_mappings;
};
template <class Mapping>
constexpr auto record_table(std::type_identity<BasicOneShotWslc<Mapping>>) {
  using W = BasicOneShotWslc<Mapping>;
  return support::json::record<W>("OneShotWslc", field<&W::target_os>("targetOs"), field<&W::image>("image"),
                                  field<&W::image_tar_path>("imageTarPath"), field<&W::cpu_count>("cpuCount"),
                                  field<&W::memory_mb>("memoryMb"), field<&W::gpu>("gpu"),
                                  field<&W::storage_path>("storagePath"), field<&W::port_mappings>("portMappings"));
}

using OneShotWslc = BasicOneShotWslc<PortMapping>;

}  // namespace sarn_config_contract::dev::wslc
