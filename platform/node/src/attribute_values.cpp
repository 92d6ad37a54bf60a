#include "attribute_values.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "napi_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

std::optional<std::vector<double>> numbers(napi_env env, napi_value v, std::size_t n) {
  auto items = js::array(env, v);
  if (!items || items->size() != n) return std::nullopt;
  std::vector<double> out;
  for (napi_value item : *items) {
    auto d = js::number(env, item);
    if (!d) return std::nullopt;
    out.push_back(*d);
  }
  return out;
}

std::optional<CFValue> toValue(napi_env env, napi_value v) {
  switch (js::typeOf(env, v)) {
    case napi_undefined:
    case napi_null:
      return CFValue();
    case napi_boolean:
      return CFValue(*js::boolean(env, v));
    case napi_string:
      return CFValue(*js::string(env, v));
    case napi_number: {
      double d = *js::number(env, v);
      if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) return CFValue(static_cast<long long>(d));
      return CFValue(d);
    }
    case napi_object:
      break;
    default:
      return std::nullopt;
  }
  if (auto items = js::array(env, v)) {
    CFValue::Array out;
    for (napi_value item : *items) {
      auto c = toValue(env, item);
      if (!c) return std::nullopt;
      out.push_back(std::move(*c));
    }
    return CFValue(std::move(out));
  }
  if (auto e = js::property(env, v, "element")) {
    auto id = js::integer(env, *e);
    if (!id) return std::nullopt;
    return platform::sim::shared().value(static_cast<platform::sim::ElementId>(*id));
  }
  if (auto p = js::property(env, v, "point")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Point{(*n)[0], (*n)[1]});
  }
  if (auto p = js::property(env, v, "size")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Size{(*n)[0], (*n)[1]});
  }
  if (auto p = js::property(env, v, "rect")) {
    auto n = numbers(env, *p, 4);
    if (!n) return std::nullopt;
    return CFValue(platform::Rect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}});
  }
  if (auto p = js::property(env, v, "range")) {
    auto n = numbers(env, *p, 2);
    if (!n) return std::nullopt;
    return CFValue(platform::Range{static_cast<long>((*n)[0]), static_cast<long>((*n)[1])});
  }
  if (auto p = js::property(env, v, "error")) {
    auto code = js::integer(env, *p);
    if (!code) return std::nullopt;
    return CFValue(static_cast<platform::AXError>(*code));
  }
  if (auto p = js::property(env, v, "dictionary")) {
    napi_value keys;
    if (napi_get_property_names(env, *p, &keys) != napi_ok) return std::nullopt;
    CFValue::Dictionary out;
    for (napi_value key : js::array(env, keys).value_or(std::vector<napi_value>{})) {
      auto name = js::string(env, key);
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
  auto items = js::array(env, v);
  if (!items) return std::nullopt;
  std::vector<AXError> out;
  for (napi_value item : *items) {
    auto code = js::integer(env, item);
    if (!code) return std::nullopt;
    out.push_back(static_cast<AXError>(*code));
  }
  return out;
}

}  // namespace platform::node
