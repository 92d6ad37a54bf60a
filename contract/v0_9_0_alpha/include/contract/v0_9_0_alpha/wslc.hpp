#pragma once

// The one-shot settings of a WSL container. Unlike 0.10.0-alpha, a port
// mapping keeps its protocol absent when the request leaves it out.

#include <type_traits>

#include "contract/dev/wslc.hpp"
#include "contract/v0_9_0_alpha/primitives.hpp"
#include "support/json/nonzero_u16.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::wslc {

using dev::wslc::TransportProtocol;
using primitives::OptionalField;
using support::json::field;
using support::json::NonZeroU16;

struct PortMapping {
  NonZeroU16 windows_port;
  NonZeroU16 container_port;
  OptionalField<TransportProtocol> protocol;
};
constexpr auto record_table(std::type_identity<PortMapping>) {
  return support::json::record<PortMapping>("PortMapping", field<&PortMapping::windows_port>("windowsPort").required(),
                                            field<&PortMapping::container_port>("containerPort").required(),
                                            field<&PortMapping::protocol>("protocol"));
}

using OneShotWslc = dev::wslc::BasicOneShotWslc<PortMapping>;

}  // namespace sarn_config_contract::published::v0_9_0_alpha::wslc
