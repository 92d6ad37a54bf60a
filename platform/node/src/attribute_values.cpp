#include "attribute_values.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

std::optional<std::vector<double>> numbers(napi_env env, napi_value v, std::size_t n) {
  auto items = readArray(env, v);
  if (!items || items->size() != n) return std::nullopt;
  std::vector<double> out;
  for (napi_value item : *items) {
    auto d = readNumber(env, item);
    if (!d) return std::nullopt;
    out.push_back(*d);
  }
  return out;
}

std::optional<CFValue> toValue(napi_env env, napi_value v) {
  switch (typeOf(env, v)) {
    case napi_undefined:
    case napi_null:
      return CFValue();
    case napi_boolean:
      return CFValue(*readBoolean(env, v));
    case napi_string:
      return CFValue(*readString(env, v));
    case napi_number: {
      double d = *readNumber(env, v);
      if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) return CFValue(static_cast<long long>(d));
      return CFValue(d);
    }
    case napi_object:
      break;
    default:
      return std::nullopt;
  }
  if (auto items = readArray(env, v)) {
    CFValue::Array out;
    for (napi_value item : *items) {
      auto c = toValue(env, item);
      if (!c) return std::nullopt;
      out.push_back(std::move(*c));
    }
    return CFValue(std::move(out));
  }
  if (auto e = readProperty(env, v, "element")) {
    auto id = readInt64(env, *e);
    if (!id) return std::nullopt;
    return platform::sim::shared().value(static_cast<platform::sim::ElementId>(*id));
  }
  if (auto p = readProperty(env, v, "point")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Point{(*n)[0], (*n)[1]});
  }
  if (auto p = readProperty(env, v, "size")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Size{(*n)[0], (*n)[1]});
  }
  if (auto p = readProperty(env, v, "rect")) {
    auto n = numbers(env, *p, 4);
    if (!n) return std::nullopt;
    return CFValue(platform::Rect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}});
  }
  if (auto p = readProperty(env, v, "range")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Range{static_cast<long>((*n)[0]), static_cast<long>((*n)[1])});
  }
  if (auto p = readProperty(env, v, "error")) {
    auto code = readInt64(env, *p);
    if (!code) return std::nullopt;
    return CFValue(static_cast<platform::AXError>(*code));
  }
  if (auto p = readProperty(env, v, "dictionary")) {
    napi_value keys;
    if (napi_get_property_names(env, *p, &keys) != napi_ok) return std::nullopt;
    CFValue::Dictionary out;
    for (napi_value key : readArray(env, keys).value_or(std::vector<napi_value>{})) {
      auto name = readString(env, key);
      napi_value item;
      napi_get_property(env, *p, key, &item);
      auto c = toValue(env, item);
      if (!name || !c) return std::nullopt;
      out.emplace_back(*name, std::move(*c));
    }
    return CFValue(std::move(out));
  }
  return std::nullopt;
}

std::optional<std::vector<AXError>> errorCodes(napi_env env, napi_value v) {
  auto items = readArray(env, v);
  if (!items) return std::nullopt;
  std::vector<AXError> out;
  for (napi_value item : *items) {
    auto code = readInt64(env, item);
    if (!code) return std::nullopt;
    out.push_back(static_cast<AXError>(*code));
  }
  return out;
}

}  // namespace platform::node
