#pragma once

#include <cstddef>

// The syntax check that stands in for the system's profile compiler: the
// text must be S-expressions, start with (version 1), and use only known
// operations and filters. Nothing is enforced; Linux has no Seatbelt.
namespace sandbox_standin {

// Writes a one-line reason into `error` (always NUL-terminated) and returns
// false for a refused profile. Allocates nothing, so it is safe between
// fork and exec.
bool check_profile_syntax(const char* profile, char* error, std::size_t error_size);

}  // namespace sandbox_standin
