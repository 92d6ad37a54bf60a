#include "kost_common/input_decoding.hpp"

#include <sys/stat.h>

#include <string>

#include "support/posix/io.hpp"
#include "support/text/base64.hpp"
#include "support/text/escape.hpp"
#include "support/text/os_error.hpp"
#include "support/text/utf8.hpp"

namespace kost_common::config_parser {
namespace {

support::Result<std::string, std::string> decode_base64_input(std::string_view source) {
  auto decoded = support::text::decode_base64(source);
  if (!decoded) return support::Unexpected(std::string("Failed to decode base64 configuration"));
  if (!support::text::is_valid_utf8(*decoded)) {
    return support::Unexpected(std::string("Base64 decoded content is not valid UTF-8"));
  }
  return std::move(*decoded);
}

support::Result<std::string, std::string> read_file_input(std::string_view source) {
  const std::string path(source);
  const std::string shown = support::text::escape_control_characters(source);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    return support::Unexpected("Configuration file not found: " + shown);
  }
  auto content = support::posix::read_file(path);
  if (!content) {
    return support::Unexpected("Failed to read configuration file '" + shown +
                               "': " + support::text::os_error_text(content.error()));
  }
  if (!support::text::is_valid_utf8(*content)) {
    return support::Unexpected("Configuration file content is not valid UTF-8: " + shown);
  }
  return std::move(*content);
}

}  // namespace

support::Result<std::string, std::string> decode_request_input_classified(std::string_view source, bool is_base64) {
  return is_base64 ? decode_base64_input(source) : read_file_input(source);
}

}  // namespace kost_common::config_parser
