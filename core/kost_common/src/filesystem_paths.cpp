#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A list of paths for membership tests. A short list, or a few questions,
// search the list in place (paths of other lengths are told apart at once);
// once the questions have cost about as much as sorting would, a sorted
// index of views answers the rest. The list must not change while the set
// is asked.
class PathSet {
 public:
  explicit PathSet(const std::vector<std::string>& paths) : paths_(paths) {}
  bool contains(std::string_view path) const {
    if (paths_.size() > kShort && sorted_.empty() && ++searched_ * 4 > paths_.size()) {
      sorted_.assign(paths_.begin(), paths_.end());
      std::sort(sorted_.begin(), sorted_.end());
    }
    if (sorted_.empty()) return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
    return std::binary_search(sorted_.begin(), sorted_.end(), path);
  }

 private:
  static constexpr std::size_t kShort = 32;
  const std::vector<std::string>& paths_;
  mutable std::size_t searched_ = 0;
  mutable std::vector<std::string_view> sorted_;
};

// Keeps the entries of `paths` that no more restrictive list names; the note
// for a dropped entry comes from the first list that names it.
struct Restriction {
  const PathSet* set;
  std::string_view first_list;
  std::string_view second_list;
  std::string_view intent;
};

void drop_restricted(std::vector<std::string>& paths, std::initializer_list<Restriction> restrictions,
                     Logger& logger) {
  // Filtered in place: the kept entries close up, in their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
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
    if (dropped) continue;
    if (kept != i) paths[kept] = std::move(paths[i]);
    ++kept;
  }
  paths.resize(kept);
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
  // Each set is last used before its own list is filtered: readonly before
  // the readonly list, enumerated before the enumerate list; the denied list
  // is never filtered.
  const PathSet denied(policy.denied_paths);
  const PathSet enumerated(policy.enumerate_paths);
  const PathSet readonly(policy.readonly_paths);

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
