#pragma once

#include <optional>
#include <string>

#include "seatbelt_common/file_query.hpp"

namespace seatbelt_common::profile_builder {

// The links that name the active developer directory, in the order tried.
inline constexpr const char* kDeveloperDirLinks[] = {"/private/var/db/xcode_select_link",
                                                     "/private/var/select/developer_dir"};

// The directory the profile may grant for the xcrun shims in /usr/bin, or
// nothing. Only a root-owned link inside a root-owned, not group- or
// other-writable tree is trusted, since anyone who can rewrite the link
// could otherwise grant the sandbox read access anywhere. A developer
// directory inside an application bundle grants the whole bundle.
std::optional<std::string> active_developer_directory(const file_query::FileQuery& files);

}  // namespace seatbelt_common::profile_builder
