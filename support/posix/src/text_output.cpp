#include "support/posix/text_output.hpp"

#include <unistd.h>

#include "support/posix/io.hpp"

namespace support::posix {

void DescriptorOutput::write(std::string_view text) { static_cast<void>(write_all(fd_, text)); }

TextOutput& standard_output() {
  static DescriptorOutput output(STDOUT_FILENO);
  return output;
}

TextOutput& standard_error() {
  static DescriptorOutput output(STDERR_FILENO);
  return output;
}

}  // namespace support::posix
