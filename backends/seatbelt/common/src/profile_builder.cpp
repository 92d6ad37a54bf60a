#include "seatbelt_common/profile_builder.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kost_common/filesystem_resolve.hpp"
#include "kost_common/network_parser.hpp"
#include "profile_sections.hpp"
#include "seatbelt_common/developer_directory.hpp"
#include "support/text/escape.hpp"
#include "support/text/utf8.hpp"

namespace seatbelt_common::profile_builder {
namespace {

using kost_common::models::ClipboardPolicy;
using kost_common::models::ContainerPolicy;
using kost_common::models::ExecutionRequest;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;

constexpr std::size_t kInitialCapacity = 2048;

// Outbound is blocked: the directional egress default when there is one,
// else the legacy default policy.
bool outbound_blocked(const ContainerPolicy& policy) {
  if (policy.network_egress) return policy.network_egress->default_value == NetworkAction::deny;
  return policy.default_network_policy == NetworkPolicy::block;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  for (const auto& entry : list) {
    if (entry == text) return true;
  }
  return false;
}

// True when `path` is `prefix` or continues below it.
bool is_at_or_below(std::string_view path, std::string_view prefix) {
  return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// /etc, /tmp and /var are links into /private, and /home is a firmlink into
// the data volume; Seatbelt matches the resolved spelling only.
std::string alias_firmlinks(std::string path) {
  if (path.size() <= 3) return path;
  for (std::string_view top : {"/etc", "/tmp", "/var"}) {
    if (is_at_or_below(path, top)) return "/private" + path;
  }
  if (is_at_or_below(path, "/home")) return "/System/Volumes/Data" + path;
  return path;
}

ProfileResult<std::vector<std::string>> resolve_all(const std::vector<std::string>& paths,
                                                    const std::optional<std::string>& home) {
  std::vector<std::string> resolved;
  resolved.reserve(paths.size());
  for (const auto& path : paths) {
    auto one = resolve_policy_path(path, home);
    if (!one) return support::Unexpected(std::move(one.error()));
    resolved.push_back(std::move(*one));
  }
  return resolved;
}

struct ResolvedPaths {
  std::vector<std::string> readonly;
  std::vector<std::string> readwrite;
  std::vector<std::string> denied;
};

// Denied wins over readonly, and readonly over readwrite, for the same path.
ProfileResult<ResolvedPaths> resolve_paths(const ContainerPolicy& policy, const std::optional<std::string>& home) {
  auto denied = resolve_all(policy.denied_paths, home);
  if (!denied) return support::Unexpected(std::move(denied.error()));
  auto readonly = resolve_all(policy.readonly_paths, home);
  if (!readonly) return support::Unexpected(std::move(readonly.error()));
  auto readwrite = resolve_all(policy.readwrite_paths, home);
  if (!readwrite) return support::Unexpected(std::move(readwrite.error()));

  ResolvedPaths paths;
  paths.denied = std::move(*denied);
  for (auto& path : *readonly) {
    if (!contains(paths.denied, path)) paths.readonly.push_back(std::move(path));
  }
  for (auto& path : *readwrite) {
    if (!contains(paths.denied, path) && !contains(paths.readonly, path)) paths.readwrite.push_back(std::move(path));
  }
  return paths;
}

// Shallow paths first: a later matching rule overrides an earlier one, so a
// deeper path keeps its own access inside a broader tree.
void write_policy_paths(std::string& profile, const ResolvedPaths& paths) {
  if (paths.readonly.empty() && paths.readwrite.empty()) return;
  profile += sections::kPolicyPathsComment;
  constexpr std::size_t kReadwriteList = 0;
  constexpr std::size_t kReadonlyList = 1;
  const auto plan = kost_common::filesystem_resolve::resolve_path_plan(paths.readwrite, paths.readonly, {});
  for (const auto& entry : plan) {
    const std::vector<std::string> one{entry.path};
    if (entry.list == kReadwriteList) {
      write_path_rule(profile, sections::kReadwriteAction, one);
    } else if (entry.list == kReadonlyList) {
      write_path_rule(profile, sections::kReadonlyAllowAction, one);
      write_path_rule(profile, sections::kReadonlyDenyAction, one);
    }
    // The denied list handed to the plan is empty, so no third kind occurs.
  }
}

void write_outbound(std::string& profile, const ContainerPolicy& policy, bool blocked) {
  const bool hosts = !policy.allowed_hosts.empty();
  if (blocked) {
    profile += hosts ? sections::kOutboundDenyProxyEnforced : sections::kOutboundDeny;
    return;
  }
  profile += hosts ? sections::kOutboundAllowHostsIgnored : sections::kOutboundAllowAny;
  profile += sections::kOutboundAllowRules;
}

void write_host_loopback(std::string& profile, const ContainerPolicy& policy, bool blocked) {
  if (!policy.network_ingress) return;
  const NetworkAction loopback = policy.network_ingress->host_loopback;
  if (loopback == NetworkAction::allow && blocked) profile += sections::kHostLoopbackOpen;
  if (loopback == NetworkAction::deny && !blocked) profile += sections::kHostLoopbackClosed;
}

void write_proxy(std::string& profile, const std::optional<ProxyAddress>& proxy, bool blocked) {
  if (!proxy || !blocked) return;
  if (!kost_common::network_parser::host_is_canonical_loopback(proxy->host)) {
    profile += sections::kProxyNotExpressible;
    return;
  }
  const std::string port = std::to_string(proxy->port);
  profile += ";; --- network: proxy configured \xE2\x80\x94 allow reaching the loopback proxy on port ";
  profile += port;
  profile += " ---\n(allow network-outbound (remote ip \"localhost:";
  profile += port;
  profile += "\"))\n";
}

bool accepts_local_inbound(const ContainerPolicy& policy) {
  if (policy.network_ingress) return policy.network_ingress->default_value == NetworkAction::allow;
  return policy.allow_local_network;
}

ProfileResult<void> write_keychain(std::string& profile, const std::optional<std::string>& home) {
  if (!home) {
    return support::Unexpected(
        std::string("HOME environment variable not set; cannot expand '~/Library/Keychains' for keychainAccess"));
  }
  profile += sections::kKeychainHead;
  profile += "    (subpath ";
  profile += quote_scheme(*home + "/Library/Keychains");
  profile += ")\n";
  profile += sections::kKeychainTail;
  return {};
}

void write_extra_mach_lookups(std::string& profile, const std::vector<std::string>& services) {
  if (services.empty()) return;
  profile += sections::kExtraMachLookupsHead;
  for (const auto& service : services) {
    profile += "    (global-name ";
    profile += quote_scheme(service);
    profile += ")\n";
  }
  profile += ")\n";
}

}  // namespace

std::optional<std::string> home_from_environment() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !support::text::is_valid_utf8(home)) return std::nullopt;
  return std::string(home);
}

ProfileResult<std::string> expand_tilde(std::string_view path) { return expand_tilde(path, home_from_environment()); }

ProfileResult<std::string> expand_tilde(std::string_view path, const std::optional<std::string>& home) {
  const bool lone = path == "~";
  const bool prefixed = path.starts_with("~/");
  if (!lone && !prefixed) return std::string(path);
  if (!home) {
    return support::Unexpected("HOME environment variable not set; cannot expand '" +
                               support::text::escape_control_characters(path) + "' in seatbelt profile");
  }
  if (lone) return *home;
  return *home + "/" + std::string(path.substr(2));
}

std::string loggable_profile(const ExecutionRequest& request, std::string_view profile) {
  // An override is the request author's own sandbox: it already grants
  // whatever it says, so its lines are its own; the log escapes what else
  // they hold.
  if (request.seatbelt && request.seatbelt->profileOverride) return std::string(profile);
  std::string shown;
  shown.reserve(profile.size());
  std::size_t i = 0;
  while (i < profile.size()) {
    // The profile's own text, up to the next literal, goes in as it is.
    const std::size_t quote = std::min(profile.find('"', i), profile.size());
    shown.append(profile.substr(i, quote - i));
    if (quote == profile.size()) break;
    // A literal as quote_scheme writes it: up to the next quotation mark that
    // no backslash escapes.
    std::size_t end = quote + 1;
    while (end < profile.size() && profile[end] != '"') end += profile[end] == '\\' ? 2 : 1;
    end = std::min(end + 1, profile.size());
    shown += support::text::escape_control_characters(profile.substr(quote, end - quote));
    i = end;
  }
  return shown;
}

std::string quote_scheme(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void write_path_rule(std::string& profile, std::string_view action, const std::vector<std::string>& paths) {
  profile += '(';
  profile += action;
  profile += '\n';
  for (const auto& path : paths) {
    profile += "    (subpath ";
    profile += quote_scheme(path);
    profile += ")\n";
  }
  profile += ")\n";
}

ProfileResult<std::string> resolve_policy_path(std::string_view path) {
  return resolve_policy_path(path, home_from_environment());
}

ProfileResult<std::string> resolve_policy_path(std::string_view path, const std::optional<std::string>& home) {
  auto expanded = expand_tilde(path, home);
  if (!expanded) return expanded;

  std::vector<std::string_view> kept;
  std::string_view rest = *expanded;
  for (;;) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      return support::Unexpected(
          "Filesystem path '" + support::text::escape_control_characters(*expanded) +
          "' contains a '..' segment. macOS resolves '..' after following symlinks, so the generated sandbox rule "
          "could not be matched reliably; specify the fully resolved path instead.");
    }
    if (!segment.empty() && segment != ".") kept.push_back(segment);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  const bool absolute = expanded->starts_with('/');
  std::string joined = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) joined += '/';
    joined += kept[i];
  }
  return alias_firmlinks(std::move(joined));
}

ProfileResult<std::string> build_profile_with_proxy(const ExecutionRequest& request,
                                                    const std::optional<ProxyAddress>& proxy) {
  const file_query::SystemFileQuery files;
  return build_profile_with_proxy(request, proxy, BuildEnvironment{home_from_environment(), &files});
}

ProfileResult<std::string> build_profile_with_proxy(const ExecutionRequest& request,
                                                    const std::optional<ProxyAddress>& proxy,
                                                    const BuildEnvironment& environment) {
  // An override replaces the whole profile; nothing else is looked at.
  if (request.seatbelt && request.seatbelt->profileOverride) return *request.seatbelt->profileOverride;

  const ContainerPolicy& policy = request.policy;
  const auto& seatbelt = request.seatbelt;
  const bool blocked = outbound_blocked(policy);

  std::string profile;
  profile.reserve(kInitialCapacity);
  profile += sections::kBaseline;

  if (environment.files != nullptr) {
    if (const auto developer_dir = active_developer_directory(*environment.files)) {
      profile += sections::kDeveloperDirComment;
      profile += "(allow file-read* (subpath ";
      profile += quote_scheme(*developer_dir);
      profile += "))\n";
    }
  }

  profile += sections::kPseudoTerminal;

  auto paths = resolve_paths(policy, environment.home);
  if (!paths) return support::Unexpected(std::move(paths.error()));
  write_policy_paths(profile, *paths);

  write_outbound(profile, policy, blocked);
  write_host_loopback(profile, policy, blocked);
  write_proxy(profile, proxy, blocked);
  if (accepts_local_inbound(policy)) profile += sections::kLocalInbound;

  // guiAccess under an enabled UI brings its own pseudo-terminal grants.
  if (seatbelt && seatbelt->nestedPty && (!seatbelt->guiAccess || policy.ui.disable)) {
    profile += sections::kNestedPty;
  }
  if (seatbelt && seatbelt->keychainAccess) {
    if (auto written = write_keychain(profile, environment.home); !written) {
      return support::Unexpected(std::move(written.error()));
    }
  }
  if (seatbelt) write_extra_mach_lookups(profile, seatbelt->extraMachLookups);

  if (policy.ui.disable) {
    profile += sections::kUiDisabled;
  } else {
    profile += sections::kUiEnabled;
    if (seatbelt && seatbelt->guiAccess) profile += sections::kGuiAccess;
  }

  profile += policy.ui.clipboard == ClipboardPolicy::none ? sections::kClipboardDenied : sections::kClipboardAllowed;
  if (!policy.ui.injection) profile += sections::kInjectionDenied;

  // Last, so that a denied path overrides every allow above.
  if (!paths->denied.empty()) {
    profile += sections::kDeniedPathsComment;
    write_path_rule(profile, sections::kDeniedAction, paths->denied);
  }
  return profile;
}

}  // namespace seatbelt_common::profile_builder
