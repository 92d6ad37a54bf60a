#pragma once

#include <string>

namespace support::text {

// The system's description of an errno value followed by " (os error N)",
// e.g. "No such file or directory (os error 2)".
std::string os_error_text(int errnum);

}  // namespace support::text
