#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Which of the two bytes a path must not hold it holds, eight bytes at a
// time: paths are checked by the hundred on every load.
struct ForbiddenBytes {
  bool nul = false;
  bool quote = false;
};

ForbiddenBytes forbidden_bytes(std::string_view path) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const char* const data = path.data();
  const std::size_t size = path.size();
  std::uint64_t nuls = 0;
  std::uint64_t quotes = 0;
  // Top bits on the zero bytes of `word` (and, above one, maybe on others):
  // none at all when no byte is zero.
  const auto look_at = [&](std::uint64_t word) {
    const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    nuls |= zero_bytes(word);
    quotes |= zero_bytes(word ^ (kOnes * '"'));
  };
  const auto load = [&]<class Word>(std::size_t at) {
    Word word;
    std::memcpy(&word, data + at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  if (size >= 8) {
    // Whole words, then the last eight bytes again for the rest.
    std::size_t at = 0;
    for (; size - at >= 8; at += 8) look_at(load.operator()<std::uint64_t>(at));
    if (at < size) look_at(load.operator()<std::uint64_t>(size - 8));
  } else if (size >= 4) {
    look_at(load.operator()<std::uint32_t>(0) | load.operator()<std::uint32_t>(size - 4) << 32);
  } else {
    // Padded with bytes that are neither.
    std::uint64_t word = kOnes;
    for (std::size_t i = 0; i < size; ++i) word = word << 8 | static_cast<unsigned char>(data[i]);
    look_at(word);
  }
  return {nuls != 0, quotes != 0};
}

// A path with a NUL byte names nothing on the host; handing it to stat()
// would look up the shorter path before the NUL instead. (stat fills the
// whole record, so it is left unset.)
bool metadata_readable(const std::string& path) {
  struct stat info;
  return !forbidden_bytes(path).nul && ::stat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
  struct stat info;
  return !forbidden_bytes(path).nul && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A list of paths for membership tests. A short list is searched in place;
// a longer one gets, at the first question, an open-addressing index of its
// entries hashed by their length and last eight bytes (paths share their
// beginnings far more than their ends). The list must not change while the
// set is asked.
class PathSet {
 public:
  explicit PathSet(const std::vector<std::string>& paths) : paths_(paths) {}
  bool contains(std::string_view path) const {
    if (paths_.size() <= kShort) return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
    if (slots_.empty()) index();
    for (std::size_t i = hash(path) & mask_;; i = (i + 1) & mask_) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return false;
      if (paths_[slot - 1] == path) return true;
    }
  }

 private:
  static constexpr std::size_t kShort = 8;

  static std::size_t hash(std::string_view path) {
    std::uint64_t tail = 0;
    if (path.size() >= 8) {
      std::memcpy(&tail, path.data() + path.size() - 8, sizeof tail);
    } else {
      for (const char c : path) tail = tail << 8 | static_cast<unsigned char>(c);
    }
    return static_cast<std::size_t>(((tail ^ path.size()) * 0x9E3779B97F4A7C15ULL) >> 32);
  }

  // Slots hold an entry's position plus one; zero is free. At least half of
  // them stay free, so every search ends at a free slot.
  void index() const {
    std::size_t size = 16;
    while (size < 2 * paths_.size()) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (std::size_t k = 0; k < paths_.size(); ++k) {
      std::size_t i = hash(paths_[k]) & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = static_cast<std::uint32_t>(k + 1);
    }
  }

  const std::vector<std::string>& paths_;
  mutable std::vector<std::uint32_t> slots_;
  mutable std::size_t mask_ = 0;
};

// Keeps the entries of `paths` that no more restrictive list names; the note
// for a dropped entry comes from the first list that names it.
struct Restriction {
  const PathSet* set;
  std::string_view first_list;
  std::string_view second_list;
  std::string_view intent;
};

void drop_restricted(std::vector<std::string>& paths, std::initializer_list<Restriction> restrictions, Logger& logger) {
  // Filtered in place: the kept entries close up, in their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    bool dropped = false;
    for (const auto& restriction : restrictions) {
      if (restriction.set->contains(path)) {
        logger.log_line("Filesystem path '" + shown(path) + "' appears in '" + std::string(restriction.first_list) +
                        "' and '" + std::string(restriction.second_list) + "'; applying most-restrictive intent (" +
                        std::string(restriction.intent) + ")");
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
    const ForbiddenBytes forbidden = forbidden_bytes(path);
    if (forbidden.nul) {
      return std::unexpected(
          KostError::config_parse("Filesystem path '" + shown(path) + "' contains an embedded NUL character"));
    }
    if (forbidden.quote) {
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

  drop_restricted(
      policy.readwrite_paths,
      {{&denied, "readwritePaths", "deniedPaths", "denied"},
       {&enumerated, "filesystem.readwritePaths", "processContainer.filesystem.enumeratePaths", "enumerate"},
       {&readonly, "readwritePaths", "readonlyPaths", "readonly"}},
      logger);
  drop_restricted(
      policy.readonly_paths,
      {{&denied, "readonlyPaths", "deniedPaths", "denied"},
       {&enumerated, "filesystem.readonlyPaths", "processContainer.filesystem.enumeratePaths", "enumerate"}},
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
    return std::unexpected(
        logged(logger, "processContainer.captureDenials.outputPath must be an absolute path: '" + shown(path) + "'"));
  }
  const auto parent = detail::path_parent(path);
  if (!parent || parent->empty()) {
    return std::unexpected(logged(
        logger,
        "processContainer.captureDenials.outputPath must name a file, not a directory root: '" + shown(path) + "'"));
  }
  if (!is_directory(std::string(*parent))) {
    return std::unexpected(
        logged(logger,
               "processContainer.captureDenials.outputPath parent directory does not exist: '" + shown(*parent) + "'"));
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
