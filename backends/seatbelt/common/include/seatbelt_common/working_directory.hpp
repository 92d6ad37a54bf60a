#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "kost_common/execution_request.hpp"
#include "seatbelt_common/file_query.hpp"
#include "support/result.hpp"

namespace seatbelt_common::seatbelt_runner {

// The directory the command starts in: the request's own, else the first
// policy path (readwrite before readonly) that names an existing directory.
// Tildes are expanded when HOME allows; nothing else is normalised.
std::optional<std::string> resolved_working_directory_opt(const kost_common::models::ExecutionRequest& request);
std::optional<std::string> resolved_working_directory_opt(const kost_common::models::ExecutionRequest& request,
                                                          const std::optional<std::string>& home,
                                                          const file_query::FileQuery& files);

// `directory` when absolute, else joined to the current directory. Bytes
// that are not UTF-8 become U+FFFD.
support::Result<std::string, std::error_code> absolute_working_directory(std::string_view directory);

}  // namespace seatbelt_common::seatbelt_runner
