#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kost_common/execution_request.hpp"
#include "seatbelt_common/file_query.hpp"
#include "support/result.hpp"

// Turns a request into the text of its Seatbelt profile: deny by default,
// then exactly the grants the request's filesystem, network, UI, Keychain
// and Seatbelt settings ask for, each section opened by a ";; --- ... ---"
// comment so the logged profile explains itself.
namespace seatbelt_common::profile_builder {

// Failures are single-line texts that the launcher turns into refusals.
template <class T>
using ProfileResult = support::Result<T, std::string>;

// What the build reads from the machine it runs on.
struct BuildEnvironment {
  // HOME of the running program; nothing when unset or not valid UTF-8.
  std::optional<std::string> home;
  const file_query::FileQuery* files = nullptr;  // for the developer directory
};

// HOME of the running program when it is set and valid UTF-8.
std::optional<std::string> home_from_environment();

// The profile for `request`, its loopback proxy reachable when `proxy` is
// given and outbound is otherwise blocked. Reads HOME and the file system.
ProfileResult<std::string> build_profile_with_proxy(const kost_common::models::ExecutionRequest& request,
                                                    const std::optional<kost_common::models::ProxyAddress>& proxy);
ProfileResult<std::string> build_profile_with_proxy(const kost_common::models::ExecutionRequest& request,
                                                    const std::optional<kost_common::models::ProxyAddress>& proxy,
                                                    const BuildEnvironment& environment);

// The profile as the log splits it into lines, so that no value a built
// profile quotes can plant a log line of its own: control characters inside
// its string literals (paths, service names) are escaped and its own lines
// are kept. A profileOverride is returned unchanged, its lines being the
// author's own. The log escapes the control characters left within each
// line; the profile handed to the sandbox keeps every byte.
std::string loggable_profile(const kost_common::models::ExecutionRequest& request, std::string_view profile);

// A leading "~" alone or before "/" becomes HOME; anything else is kept.
ProfileResult<std::string> expand_tilde(std::string_view path);
ProfileResult<std::string> expand_tilde(std::string_view path, const std::optional<std::string>& home);

// The SBPL string literal of `text`: only '"' and '\' are escaped.
std::string quote_scheme(std::string_view text);

// Appends "(<action>", one "    (subpath ...)" line per path and ")".
void write_path_rule(std::string& profile, std::string_view action, const std::vector<std::string>& paths);

// The path as rules must name it: tilde expanded, "." and empty segments
// dropped, and the firmlinked locations (/etc, /tmp, /var, /home) spelled
// as the kernel reports them. A ".." segment is refused.
ProfileResult<std::string> resolve_policy_path(std::string_view path);
ProfileResult<std::string> resolve_policy_path(std::string_view path, const std::optional<std::string>& home);

}  // namespace seatbelt_common::profile_builder
