#include <sys/stat.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "kost_common/config_parser.hpp"
#include "path_parent.hpp"
#include "support/text/escape.hpp"
#include "support/text/white_space.hpp"

namespace kost_common::config_parser {

namespace {

std::string shown(std::string_view path) { return support::text::escape_control_characters(path); }

// A path with a NUL byte names nothing on the host; handing it to stat()
// would look up the shorter path before the NUL instead.
bool metadata_readable(const std::string& path) {
  struct stat info {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Keeps the entries of `paths` that no more restrictive list names; the note
// for a dropped entry comes from the first list that names it.
struct Restriction {
  const std::set<std::string>* set;
  std::string_view first_list;
  std::string_view second_list;
  std::string_view intent;
};

void drop_restricted(std::vector<std::string>& paths, std::initializer_list<Restriction> restrictions,
                     Logger& logger) {
  std::vector<std::string> kept;
  kept.reserve(paths.size());
  for (auto& path : paths) {
    bool dropped = false;
    for (const auto& restriction : restrictions) {
      if (restriction.set->contains(path)) {
        logger.log_line("Filesystem path '" + shown(path) + "' appears in '" + std::string(restriction.first_list) +
                        "' and '" + std::string(restriction.second_list) +
                        "'; applying most-restrictive intent (" + std::string(restriction.intent) + ")");
        dropped = true;
        break;
      }
    }
    if (!dropped) kept.push_back(std::move(path));
  }
  paths = std::move(kept);
}

void warn_missing(const std::vector<std::string>& paths, std::string_view list, Logger& logger) {
  for (const auto& path : paths) {
    if (!metadata_readable(path)) {
      logger.log_line("WARNING: filesystem path '" + shown(path) + "' (in '" + std::string(list) +
                      "') does not exist on the host; the backend may fail at mount time");
    }
  }
}

KostError logged(Logger& logger, std::string message) {
  logger.log_line(message);
  return KostError::config_parse(std::move(message));
}

}  // namespace

support::Result<void, KostError> validate_paths(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    if (support::text::is_blank(path)) return std::unexpected(KostError::config_parse("Filesystem path is empty"));
    if (path.find('\0') != std::string::npos) {
      return std::unexpected(
          KostError::config_parse("Filesystem path '" + shown(path) + "' contains an embedded NUL character"));
    }
    if (path.find('"') != std::string::npos) {
      return std::unexpected(
          KostError::config_parse("Filesystem path '" + shown(path) + "' contains invalid character '\"'"));
    }
  }
  return {};
}

void normalize_filesystem_paths(models::ContainerPolicy& policy, Logger& logger) {
  if (policy.readwrite_paths.empty() && policy.readonly_paths.empty() && policy.enumerate_paths.empty() &&
      policy.denied_paths.empty()) {
    return;
  }
  const std::set<std::string> denied(policy.denied_paths.begin(), policy.denied_paths.end());
  const std::set<std::string> enumerated(policy.enumerate_paths.begin(), policy.enumerate_paths.end());
  const std::set<std::string> readonly(policy.readonly_paths.begin(), policy.readonly_paths.end());

  drop_restricted(policy.readwrite_paths,
                  {{&denied, "readwritePaths", "deniedPaths", "denied"},
                   {&enumerated, "filesystem.readwritePaths", "processContainer.filesystem.enumeratePaths",
                    "enumerate"},
                   {&readonly, "readwritePaths", "readonlyPaths", "readonly"}},
                  logger);
  drop_restricted(policy.readonly_paths,
                  {{&denied, "readonlyPaths", "deniedPaths", "denied"},
                   {&enumerated, "filesystem.readonlyPaths", "processContainer.filesystem.enumeratePaths",
                    "enumerate"}},
                  logger);
  drop_restricted(policy.enumerate_paths,
                  {{&denied, "processContainer.filesystem.enumeratePaths", "filesystem.deniedPaths", "denied"}},
                  logger);

  warn_missing(policy.readwrite_paths, "readwritePaths", logger);
  warn_missing(policy.readonly_paths, "readonlyPaths", logger);
  warn_missing(policy.denied_paths, "deniedPaths", logger);
}

support::Result<void, KostError> validate_capture_denials_output_path(std::string_view path, Logger& logger) {
  if (path.empty() || path.front() != '/') {
    return std::unexpected(logged(
        logger, "processContainer.captureDenials.outputPath must be an absolute path: '" + shown(path) + "'"));
  }
  const auto parent = detail::path_parent(path);
  if (!parent || parent->empty()) {
    return std::unexpected(logged(
        logger,
        "processContainer.captureDenials.outputPath must name a file, not a directory root: '" + shown(path) + "'"));
  }
  if (!is_directory(std::string(*parent))) {
    return std::unexpected(logged(
        logger, "processContainer.captureDenials.outputPath parent directory does not exist: '" + shown(*parent) +
                    "'"));
  }
  if (is_directory(std::string(path))) {
    return std::unexpected(logged(logger,
                                  "processContainer.captureDenials.outputPath must name a file, not an existing "
                                  "directory: '" +
                                      shown(path) + "'"));
  }
  return {};
}

}  // namespace kost_common::config_parser
