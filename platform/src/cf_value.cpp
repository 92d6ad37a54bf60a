#include "platform/cf_value.hpp"

#include <algorithm>

namespace platform {

bool operator==(const CFValue& a, const CFValue& b) {
  if (a.isNumber() && b.isNumber()) {
    if (a.kind() == CFValue::Kind::Integer && b.kind() == CFValue::Kind::Integer) return a.integer() == b.integer();
    return a.number() == b.number();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case CFValue::Kind::Null:
      return true;
    case CFValue::Kind::Boolean:
      return a.boolean() == b.boolean();
    case CFValue::Kind::String:
      return a.string() == b.string();
    case CFValue::Kind::Point:
      return a.point() == b.point();
    case CFValue::Kind::Size:
      return a.size() == b.size();
    case CFValue::Kind::Rect:
      return a.rect() == b.rect();
    case CFValue::Kind::Range:
      return a.range() == b.range();
    case CFValue::Kind::Element:
      return a.element() == b.element();
    case CFValue::Kind::Array:
      return std::ranges::equal(a.array(), b.array());
    case CFValue::Kind::Dictionary: {
      if (a.dictionary().size() != b.dictionary().size()) return false;
      return std::ranges::all_of(a.dictionary(), [&](const auto& entry) {
        const CFValue* other = b.find(entry.first);
        return other && *other == entry.second;
      });
    }
    case CFValue::Kind::Error:
      return a.error() == b.error();
    case CFValue::Kind::Integer:
    case CFValue::Kind::Double:
      break;
  }
  return false;
}

}  // namespace platform
