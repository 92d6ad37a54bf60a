#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ax_error.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"

namespace platform {

// One Core Foundation value as the services hand it out: attribute values,
// window-list entries and their fields. Callers test the kind before use, as
// product code tests a CFTypeRef's type id.
class CFValue {
 public:
  enum class Kind {
    Null,
    Boolean,
    Integer,
    Double,
    String,
    Point,
    Size,
    Rect,
    Range,
    Element,
    Array,
    Dictionary,
    Error
  };
  using Array = std::vector<CFValue>;
  using Dictionary = std::vector<std::pair<std::string, CFValue>>;

  CFValue() = default;
  CFValue(bool b) : data_(b) {}
  CFValue(int v) : data_(static_cast<std::int64_t>(v)) {}
  CFValue(long v) : data_(static_cast<std::int64_t>(v)) {}
  CFValue(long long v) : data_(static_cast<std::int64_t>(v)) {}
  CFValue(unsigned v) : data_(static_cast<std::int64_t>(v)) {}
  CFValue(double v) : data_(v) {}
  CFValue(const char* s) : data_(std::string(s)) {}
  CFValue(std::string s) : data_(std::move(s)) {}
  CFValue(std::string_view s) : data_(std::string(s)) {}
  CFValue(Point p) : data_(p) {}
  CFValue(Size s) : data_(s) {}
  CFValue(Rect r) : data_(r) {}
  CFValue(Range r) : data_(r) {}
  CFValue(Element e) : data_(std::move(e)) {}
  CFValue(Array a) : data_(std::move(a)) {}
  CFValue(Dictionary d) : data_(std::move(d)) {}
  CFValue(AXError e) : data_(e) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Double; }
  bool isString() const { return kind() == Kind::String; }
  bool isElement() const { return kind() == Kind::Element; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isDictionary() const { return kind() == Kind::Dictionary; }
  // An accessibility error value (kAXValueAXErrorType), as a multiple-attribute
  // read puts in place of an attribute that failed.
  bool isError() const { return kind() == Kind::Error; }

  bool boolean() const { return std::get<bool>(data_); }
  std::int64_t integer() const { return std::get<std::int64_t>(data_); }
  // Any number as a double.
  double number() const {
    return kind() == Kind::Integer ? static_cast<double>(std::get<std::int64_t>(data_)) : std::get<double>(data_);
  }
  const std::string& string() const { return std::get<std::string>(data_); }
  const Point& point() const { return std::get<Point>(data_); }
  const Size& size() const { return std::get<Size>(data_); }
  const Rect& rect() const { return std::get<Rect>(data_); }
  const Range& range() const { return std::get<Range>(data_); }
  const Element& element() const { return std::get<Element>(data_); }
  const Array& array() const { return std::get<Array>(data_); }
  const Dictionary& dictionary() const { return std::get<Dictionary>(data_); }
  AXError error() const { return std::get<AXError>(data_); }

  // CFEqual: numbers compare by value whatever their storage, elements as
  // elements, dictionaries by their keys whatever the order; values of
  // different kinds differ.
  friend bool operator==(const CFValue& a, const CFValue& b);

  // Dictionary lookup; null for a missing key or a value that is no dictionary.
  const CFValue* find(std::string_view key) const {
    if (!isDictionary()) return nullptr;
    for (const auto& [k, v] : dictionary()) {
      if (k == key) return &v;
    }
    return nullptr;
  }

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Point, Size, Rect, Range, Element, Array,
               Dictionary, AXError>
      data_;
};

}  // namespace platform
