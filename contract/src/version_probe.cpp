#include "contract/version_probe.hpp"

#include "contract/registry.hpp"
#include "support/json/member_probe.hpp"

namespace sarn_config_contract::version {

support::Result<std::size_t, VersionProbeError> probe_version(std::string_view text) {
  auto probed = support::json::probe_string_member(text, {"VersionProbe", "version", true, kProbeDepthLimit});
  if (!probed) return std::unexpected(VersionProbeError(std::move(probed.error())));
  VersionProbe probe{std::move(**probed)};
  for (std::size_t i = 0; i < registry::SUPPORTED_VERSIONS.size(); ++i) {
    if (registry::SUPPORTED_VERSIONS[i] == probe.version) return i;
  }
  return std::unexpected(VersionProbeError(UnrecognisedVersion{std::move(probe.version)}));
}

std::optional<std::size_t> peek_version(std::string_view text) {
  const auto version = support::json::peek_string_member(text, "version");
  if (!version) return std::nullopt;
  for (std::size_t i = 0; i < registry::SUPPORTED_VERSIONS.size(); ++i) {
    if (registry::SUPPORTED_VERSIONS[i] == *version) return i;
  }
  return std::nullopt;
}

}  // namespace sarn_config_contract::version
