#include "support/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace support::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool write_value(std::string& out, const Value& value, const WriteOptions& options);

bool write_number(std::string& out, const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64: out += std::to_string(n.u); return true;
    case Number::Kind::I64: out += std::to_string(n.i); return true;
    case Number::Kind::F64:
      if (!std::isfinite(n.f)) return false;
      out += format_double(n.f);
      return true;
  }
  return false;
}

bool write_object(std::string& out, const Object& object, const WriteOptions& options) {
  std::vector<const Object::Member*> members;
  members.reserve(object.size());
  for (const auto& m : object) members.push_back(&m);
  if (options.sort_keys) {
    std::stable_sort(members.begin(), members.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
  }
  out.push_back('{');
  bool first = true;
  for (const auto* m : members) {
    if (!first) out.push_back(',');
    first = false;
    append_quoted(out, m->first);
    out.push_back(':');
    if (!write_value(out, m->second, options)) return false;
  }
  out.push_back('}');
  return true;
}

bool write_value(std::string& out, const Value& value, const WriteOptions& options) {
  switch (value.kind()) {
    case Value::Kind::Null: out += "null"; return true;
    case Value::Kind::Bool: out += value.as_bool() ? "true" : "false"; return true;
    case Value::Kind::Number: return write_number(out, value.as_number());
    case Value::Kind::String: append_quoted(out, value.as_string()); return true;
    case Value::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        if (!write_value(out, item, options)) return false;
      }
      out.push_back(']');
      return true;
    }
    case Value::Kind::Object: return write_object(out, value.as_object(), options);
  }
  return false;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

std::string format_double(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

support::Result<std::string, WriteError> write(const Value& value, WriteOptions options) {
  std::string out;
  if (!write_value(out, value, options)) return std::unexpected(WriteError::NonFiniteNumber);
  return out;
}

}  // namespace support::json
