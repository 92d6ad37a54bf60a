#pragma once

#include <cstdint>
#include <string>

namespace kost_common::error {

// The shared library's error: one message per kind, shown behind a fixed
// prefix. FilesystemToolMissing carries no message (its text is fixed).
class KostError {
 public:
  enum class Kind : std::uint8_t {
    ConfigParse,
    Validation,
    Process,
    Io,
    Firewall,
    FilesystemPolicy,
    FilesystemToolMissing,
    Initialization,
    NetworkProxy,
    StringConversion,
  };

  Kind kind = Kind::ConfigParse;
  std::string message;  // empty for FilesystemToolMissing

  static KostError config_parse(std::string message);
  static KostError validation(std::string message);
  static KostError process(std::string message);
  static KostError io(std::string message);
  static KostError firewall(std::string message);
  static KostError filesystem_policy(std::string message);
  static KostError filesystem_tool_missing();
  static KostError initialization(std::string message);
  static KostError network_proxy(std::string message);
  static KostError string_conversion(std::string message);

  // "Configuration parse error: {message}" and its siblings.
  std::string display() const;

  bool operator==(const KostError&) const = default;
};

}  // namespace kost_common::error

namespace kost_common {
using error::KostError;
}
