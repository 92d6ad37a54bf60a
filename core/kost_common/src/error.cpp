#include "kost_common/error.hpp"

#include <utility>

namespace kost_common::error {

KostError KostError::config_parse(std::string message) { return {Kind::ConfigParse, std::move(message)}; }
KostError KostError::validation(std::string message) { return {Kind::Validation, std::move(message)}; }
KostError KostError::process(std::string message) { return {Kind::Process, std::move(message)}; }
KostError KostError::io(std::string message) { return {Kind::Io, std::move(message)}; }
KostError KostError::firewall(std::string message) { return {Kind::Firewall, std::move(message)}; }
KostError KostError::filesystem_policy(std::string message) { return {Kind::FilesystemPolicy, std::move(message)}; }
KostError KostError::filesystem_tool_missing() { return {Kind::FilesystemToolMissing, {}}; }
KostError KostError::initialization(std::string message) { return {Kind::Initialization, std::move(message)}; }
KostError KostError::network_proxy(std::string message) { return {Kind::NetworkProxy, std::move(message)}; }
KostError KostError::string_conversion(std::string message) { return {Kind::StringConversion, std::move(message)}; }

std::string KostError::display() const {
  const char* prefix = "";
  switch (kind) {
    case Kind::ConfigParse:
      prefix = "Configuration parse error: ";
      break;
    case Kind::Validation:
      prefix = "Validation error: ";
      break;
    case Kind::Process:
      prefix = "Process error: ";
      break;
    case Kind::Io:
      prefix = "IO error: ";
      break;
    case Kind::Firewall:
      prefix = "Firewall error: ";
      break;
    case Kind::FilesystemPolicy:
      prefix = "Filesystem policy error: ";
      break;
    case Kind::FilesystemToolMissing:
      return "Filesystem policy error: bfscfg.exe is not available on this host";
    case Kind::Initialization:
      prefix = "Initialization error: ";
      break;
    case Kind::NetworkProxy:
      prefix = "Network proxy error: ";
      break;
    case Kind::StringConversion:
      prefix = "String conversion error: ";
      break;
  }
  return prefix + message;
}

}  // namespace kost_common::error
