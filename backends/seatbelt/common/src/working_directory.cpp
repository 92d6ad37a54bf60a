#include "seatbelt_common/working_directory.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "seatbelt_common/profile_builder.hpp"
#include "support/text/utf8.hpp"
#include "support/text/white_space.hpp"

namespace seatbelt_common::seatbelt_runner {
namespace {

using profile_builder::expand_tilde;

// A failed expansion leaves the text as written.
std::string expanded_or_as_written(const std::string& path, const std::optional<std::string>& home) {
  auto expanded = expand_tilde(path, home);
  return expanded ? std::move(*expanded) : path;
}

bool names_directory(const std::string& path, const file_query::FileQuery& files) {
  const auto info = files.status(path);
  return info && info->is_directory;
}

support::Result<std::string, std::error_code> current_directory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return support::Unexpected(std::error_code(errno, std::generic_category()));
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace

std::optional<std::string> resolved_working_directory_opt(const kost_common::models::ExecutionRequest& request) {
  const file_query::SystemFileQuery files;
  return resolved_working_directory_opt(request, profile_builder::home_from_environment(), files);
}

std::optional<std::string> resolved_working_directory_opt(const kost_common::models::ExecutionRequest& request,
                                                          const std::optional<std::string>& home,
                                                          const file_query::FileQuery& files) {
  if (!support::text::is_blank(request.working_directory))
    return expanded_or_as_written(request.working_directory, home);
  for (const auto* list : {&request.policy.readwrite_paths, &request.policy.readonly_paths}) {
    for (const auto& path : *list) {
      if (support::text::is_blank(path)) continue;
      if (names_directory(expanded_or_as_written(path, home), files)) return expanded_or_as_written(path, home);
    }
  }
  return std::nullopt;
}

support::Result<std::string, std::error_code> absolute_working_directory(std::string_view directory) {
  if (directory.starts_with('/')) return std::string(directory);
  auto base = current_directory();
  if (!base) return base;
  std::string joined = std::move(*base);
  if (directory.empty()) return support::text::repair_utf8(joined);
  if (!joined.ends_with('/')) joined += '/';
  joined += directory;
  return support::text::repair_utf8(joined);
}

}  // namespace seatbelt_common::seatbelt_runner
