#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace kost_common::config_parser {

// Turns the request source into the request's JSON text: `source` is Base64
// text when `is_base64` is set, otherwise a file path. The error is the
// message for a configuration parse error.
support::Result<std::string, std::string> decode_request_input_classified(std::string_view source, bool is_base64);

}  // namespace kost_common::config_parser
