#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/value.hpp"

namespace support::json {

// A Value built from the calls a TextWriter takes, so that code shaping a
// document writes it once for both: straight to text where many are
// written, as a Value where a caller adds to it or looks into it.
class ValueBuilder {
 public:
  void begin_object() { open(Object{}); }
  void end_object() { close(); }
  void begin_array() { open(Array{}); }
  void end_array() { close(); }
  void key(std::string_view key) { key_ = key; }

  void null() { put(nullptr); }
  void boolean(bool b) { put(b); }
  void integer(std::int64_t i) { put(i); }
  void string(std::string_view text) { put(std::string(text)); }
  // Always true: a number that is not finite fails only once written.
  bool value(const Value& value) {
    put(value);
    return true;
  }

  // The value built, once every object and array is closed.
  Value take() { return std::move(root_); }

 private:
  // An object or array still open, and the key it goes under in the one
  // around it.
  struct Open {
    std::string key;
    Value container;
  };

  void put(Value value);
  void open(Value container);
  void close();

  std::vector<Open> open_;
  std::string key_;
  Value root_;
};

}  // namespace support::json
