#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kost_common::config_parser {

// A migration hint for a reading error at one of the legacy network members
// of a lifecycle-capable contract. `label` is the request type's label
// ("one-shot", "WSLC provision", ...); `path` the error's JSON path, none for
// the root. Only the legacy network paths have hints.
std::optional<std::string> development_network_migration(std::string_view label, std::optional<std::string_view> path);

}  // namespace kost_common::config_parser
