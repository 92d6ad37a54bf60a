#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json/error.hpp"

namespace kost_common::config_deserialize {

// The failure of a strict request reader: the JSON path of the value that
// failed (none for the document root) and the reader's error.
struct ConfigDeserializeError {
  std::optional<std::string> path;
  support::json::Error error;

  // `rendered_path` is the path in dotted notation; "." stands for the root
  // and becomes no path.
  static ConfigDeserializeError from_path_error(std::string rendered_path, support::json::Error error);

  // The user-facing text: framed by error category, control characters
  // escaped, and values under secret-looking keys never echoed.
  std::string display() const;
};

// Whether a value at `path` may hold a secret and must not be echoed.
bool is_secret_path(std::string_view path);

}  // namespace kost_common::config_deserialize

namespace kost_common {
using config_deserialize::ConfigDeserializeError;
}
