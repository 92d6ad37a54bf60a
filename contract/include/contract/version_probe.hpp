#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/json/error.hpp"
#include "support/json/reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::version {

// The one field the version probe reads.
struct VersionProbe {
  std::string version;
};

// A version text that is not registered, as written.
struct UnrecognisedVersion {
  std::string text;
};

using VersionProbeError = std::variant<support::json::Error, UnrecognisedVersion>;

// The version probe only chooses the family; nesting too deep for the
// family's reader is that reader's to refuse, in its own words. So the probe
// accepts 128 levels (the request object being the first), one more than the
// readers, and refuses only what lies beyond.
inline constexpr int kProbeDepthLimit = support::json::Reader::kDepthLimit + 1;

// Reads "version" leniently from the whole request text (other keys are
// skipped with their values; as an array, the single element is the version)
// and gives its index in registry::SUPPORTED_VERSIONS. The text must equal a
// registered version exactly.
support::Result<std::size_t, VersionProbeError> probe_version(std::string_view text);

// A guess at the version without reading the whole text: the registered
// version that the root object's first "version" member names, or nothing.
// Only a reader that accepts the whole text confirms it.
std::optional<std::size_t> peek_version(std::string_view text);

}  // namespace sarn_config_contract::version
