#include "seatbelt_common/developer_directory.hpp"

#include <sys/stat.h>

#include <string_view>

#include "support/text/utf8.hpp"

namespace seatbelt_common::profile_builder {
namespace {

using file_query::FileQuery;

std::string_view trim_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// The last component of `path`, ignoring trailing slashes.
std::string_view last_component(std::string_view path) {
  path = trim_trailing_slashes(path);
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `path` without its last component; empty when there is no parent.
std::string_view parent_of(std::string_view path) {
  path = trim_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return {};
  if (slash == 0) return path.substr(0, 1);
  return trim_trailing_slashes(path.substr(0, slash));
}

// The text after the last dot of a file name; a leading dot alone starts no
// extension.
std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool ancestors_are_trusted(const FileQuery& files, std::string_view link) {
  for (std::string_view dir = parent_of(link); !dir.empty(); dir = parent_of(dir)) {
    const auto info = files.status(std::string(dir));
    if (!info || info->owner_uid != 0 || (info->mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (dir == "/") break;
  }
  return true;
}

// The target of a trusted link, or nothing.
std::optional<std::string> trusted_target(const FileQuery& files, const std::string& link) {
  const auto self = files.status_no_follow(link);
  if (!self || !self->is_symlink || self->owner_uid != 0) return std::nullopt;
  if (!ancestors_are_trusted(files, link)) return std::nullopt;
  auto target = files.read_link(link);
  if (!target || target->empty() || target->front() != '/') return std::nullopt;
  const auto info = files.status(*target);
  if (!info || !info->is_directory) return std::nullopt;
  return target;
}

// ".../Name.app/Contents/Developer" grants the bundle itself.
std::string granted_directory(const std::string& target) {
  const std::string_view contents = parent_of(target);
  const std::string_view bundle = parent_of(contents);
  if (last_component(target) != "Developer" || last_component(contents) != "Contents" || bundle.empty()) {
    return target;
  }
  const auto extension = extension_of(last_component(bundle));
  if (!extension || !equals_ignoring_ascii_case(*extension, "app")) return target;
  return std::string(bundle);
}

}  // namespace

std::optional<std::string> active_developer_directory(const FileQuery& files) {
  for (const char* link : kDeveloperDirLinks) {
    const auto target = trusted_target(files, link);
    if (!target) continue;
    std::string granted = granted_directory(*target);
    // The first trusted link decides, even when its directory cannot be
    // written into the profile.
    if (!support::text::is_valid_utf8(granted)) return std::nullopt;
    return granted;
  }
  return std::nullopt;
}

}  // namespace seatbelt_common::profile_builder
