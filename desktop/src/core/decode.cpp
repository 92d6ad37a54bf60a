#include "core/decode.hpp"

#include <limits>

#include "support/json/reader.hpp"
#include "support/text/utf8.hpp"

namespace deskpilot::decoding {

using support::json::Number;

bool readValue(const Value& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.as_string();
  return true;
}

bool readValue(const Value& value, double& out) {
  if (!value.is_number()) return false;
  out = value.as_number().as_double();
  return true;
}

bool readValue(const Value& value, bool& out) {
  if (!value.is_bool()) return false;
  out = value.as_bool();
  return true;
}

bool readValue(const Value& value, std::int64_t& out) {
  if (!value.is_number()) return false;
  const Number& n = value.as_number();
  switch (n.kind) {
    case Number::Kind::U64:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::Kind::I64:
      out = n.i;
      return true;
    case Number::Kind::F64: {
      // 2^63 is the first double past the signed range; -2^63 itself fits.
      constexpr double kLimit = 9223372036854775808.0;
      if (!std::isfinite(n.f) || std::trunc(n.f) != n.f || n.f >= kLimit || n.f < -kLimit) return false;
      out = static_cast<std::int64_t>(n.f);
      return true;
    }
  }
  return false;
}

std::optional<Value> parse(std::string_view text) {
  std::string repaired = support::text::repair_utf8(text);
  support::json::Reader reader(repaired);
  auto value = reader.read_value();
  if (!value) return std::nullopt;
  if (!reader.end()) return std::nullopt;
  return std::move(*value);
}

}  // namespace deskpilot::decoding
