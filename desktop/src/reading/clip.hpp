#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf_value.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The length of a UTF-8 text in UTF-16 code units, as the host counts it.
std::size_t utf16Length(std::string_view text);

// A text value cut to `limit` UTF-16 code units without splitting a surrogate
// pair; a cut sets `truncated` (never clears it). Anything that is not text
// gives null.
support::json::Value clip(const std::optional<platform::CFValue>& value, std::int64_t limit, bool& truncated);
support::json::Value clipText(std::string_view text, std::int64_t limit, bool& truncated);

}  // namespace deskpilot
