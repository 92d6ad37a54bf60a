#pragma once

#include <sys/types.h>

#include <string_view>

#include "kost_common/process_error.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/result.hpp"

namespace seatbelt_common::seatbelt_runner {

// Creates "{prefix}{16 hex digits}" in the temporary directory exclusively
// with `mode`, from eight bytes of /dev/urandom, retrying a name that exists
// up to eight times, and writes `bytes` into it. The file is owned by the
// result; a file whose write failed part-way is removed.
support::Result<support::posix::TempFile, kost_common::sandbox_process::ProcessError> write_secure_temp_file(
    std::string_view prefix, std::string_view bytes, mode_t mode);

}  // namespace seatbelt_common::seatbelt_runner
