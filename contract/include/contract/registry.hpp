#pragma once

#include <array>
#include <string_view>

namespace sarn_config_contract::registry {

// The registered contract versions; a request's contract version is its
// index here.
inline constexpr std::array<std::string_view, 5> SUPPORTED_VERSIONS = {
    "0.6.0-alpha", "0.7.0-alpha", "0.8.0-alpha", "0.9.0-alpha", "0.10.0-alpha",
};

}  // namespace sarn_config_contract::registry
