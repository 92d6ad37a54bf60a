#include "support/text/os_error.hpp"

#include <cstring>
#include <string>

namespace support::text {

std::string os_error_text(int errnum) {
  char buffer[256] = {};
  // The GNU strerror_r may return a static string instead of filling buffer.
  const char* text = ::strerror_r(errnum, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace support::text
