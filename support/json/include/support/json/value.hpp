#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "support/json/number.hpp"

namespace support::json {

class Value;

// A JSON object that keeps its members in insertion order. Lookups are linear
// for small objects and go through an index once an object grows.
class Object {
 public:
  using Member = std::pair<std::string, Value>;
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  Object();
  Object(std::initializer_list<Member> members);
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  // Defined below Value: a member pair needs a complete Value.
  std::size_t size() const;
  // Room for `n` members, for an object filled member by member.
  void reserve(std::size_t n);
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Replaces the value of an existing key in its place, or appends.
  Value& insert_or_assign(std::string key, Value value);
  // The same with the value built from `args` where it is to stay, for
  // objects filled member by member without a temporary key or value.
  // Defined below Value.
  template <class... Args>
  Value& emplace(std::string_view key, Args&&... args);
  // Removes the key, keeping the order of the others; false when absent.
  bool erase(std::string_view key);

  friend bool operator==(const Object& a, const Object& b);

 private:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  // Below this size a linear scan beats hashing.
  static constexpr std::size_t kIndexThreshold = 16;

  std::size_t index_of(std::string_view key) const;
  void rebuild_index();
  // Indexes the member just appended, once the object is large enough. Most
  // objects never are, so the test is inline and the work is not. Defined
  // below Value.
  void index_last();
  void index_appended();

  std::vector<Member> members_;
  std::unique_ptr<std::unordered_map<std::string, std::size_t>> index_;
};

using Array = std::vector<Value>;

// A value already written as compact JSON, put out verbatim by the writer
// (whatever its options). A large document built piece by piece keeps its
// finished parts as text: a few hundred bytes in one block instead of a tree
// of members spread over the heap.
struct WrittenJson {
  std::string text;
  friend bool operator==(const WrittenJson&, const WrittenJson&) = default;
};

// A generic JSON value.
class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object, Written };

  Value() : data_(nullptr) {}
  Value(std::nullptr_t) : data_(nullptr) {}
  Value(bool b) : data_(b) {}
  Value(int v) : data_(Number::from_i64(v)) { normalise_integer(); }
  Value(long v) : data_(Number::from_i64(v)) { normalise_integer(); }
  Value(long long v) : data_(Number::from_i64(v)) { normalise_integer(); }
  Value(unsigned v) : data_(Number::from_u64(v)) {}
  Value(unsigned long v) : data_(Number::from_u64(v)) {}
  Value(unsigned long long v) : data_(Number::from_u64(v)) {}
  Value(double v) : data_(Number::from_f64(v)) {}
  Value(Number n) : data_(n) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}
  Value(WrittenJson w) : data_(std::move(w)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_written() const { return kind() == Kind::Written; }

  bool as_bool() const { return std::get<bool>(data_); }
  const Number& as_number() const { return std::get<Number>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }
  const WrittenJson& as_written() const { return std::get<WrittenJson>(data_); }
  WrittenJson& as_written() { return std::get<WrittenJson>(data_); }

  // Member lookup on an object; null for a missing key or a non-object.
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  // Non-negative integers are always held as U64, so equal values compare equal.
  void normalise_integer() {
    auto& n = std::get<Number>(data_);
    if (n.i >= 0) n = Number::from_u64(static_cast<std::uint64_t>(n.i));
  }

  std::variant<std::nullptr_t, bool, Number, std::string, Array, Object, WrittenJson> data_;
};

inline std::size_t Object::size() const { return members_.size(); }
inline void Object::reserve(std::size_t n) { members_.reserve(n); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline void Object::index_last() {
  if (index_ || members_.size() >= kIndexThreshold) index_appended();
}

template <class... Args>
Value& Object::emplace(std::string_view key, Args&&... args) {
  if (const auto i = index_of(key); i != kNotFound) {
    members_[i].second = Value(std::forward<Args>(args)...);
    return members_[i].second;
  }
  members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                        std::forward_as_tuple(std::forward<Args>(args)...));
  index_last();
  return members_.back().second;
}

}  // namespace support::json
