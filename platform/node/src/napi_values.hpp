#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small conversions between JavaScript values and C++ for the test-only
// scripting module. A failed conversion gives nothing; the caller throws.
namespace platform::node::js {

inline napi_valuetype typeOf(napi_env env, napi_value v) {
  napi_valuetype t = napi_undefined;
  napi_typeof(env, v, &t);
  return t;
}

inline bool isNullish(napi_env env, napi_value v) {
  auto t = typeOf(env, v);
  return t == napi_undefined || t == napi_null;
}

inline std::optional<std::string> string(napi_env env, napi_value v) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, v, nullptr, 0, &length) != napi_ok) return std::nullopt;
  std::string out(length, '\0');
  if (napi_get_value_string_utf8(env, v, out.data(), length + 1, &length) != napi_ok) return std::nullopt;
  return out;
}

inline std::optional<double> number(napi_env env, napi_value v) {
  double d = 0;
  if (napi_get_value_double(env, v, &d) != napi_ok) return std::nullopt;
  return d;
}

inline std::optional<std::int64_t> integer(napi_env env, napi_value v) {
  std::int64_t i = 0;
  if (napi_get_value_int64(env, v, &i) != napi_ok) return std::nullopt;
  return i;
}

inline std::optional<bool> boolean(napi_env env, napi_value v) {
  bool b = false;
  if (napi_get_value_bool(env, v, &b) != napi_ok) return std::nullopt;
  return b;
}

inline std::optional<napi_value> property(napi_env env, napi_value object, const char* name) {
  bool has = false;
  if (napi_has_named_property(env, object, name, &has) != napi_ok || !has) return std::nullopt;
  napi_value v;
  if (napi_get_named_property(env, object, name, &v) != napi_ok || isNullish(env, v)) return std::nullopt;
  return v;
}

inline std::optional<std::vector<napi_value>> array(napi_env env, napi_value v) {
  bool is = false;
  if (napi_is_array(env, v, &is) != napi_ok || !is) return std::nullopt;
  std::uint32_t n = 0;
  napi_get_array_length(env, v, &n);
  std::vector<napi_value> out(n);
  for (std::uint32_t i = 0; i < n; ++i) napi_get_element(env, v, i, &out[i]);
  return out;
}

inline napi_value makeString(napi_env env, const std::string& s) {
  napi_value v;
  napi_create_string_utf8(env, s.data(), s.size(), &v);
  return v;
}

inline napi_value makeNumber(napi_env env, double d) {
  napi_value v;
  napi_create_double(env, d, &v);
  return v;
}

inline napi_value makeBoolean(napi_env env, bool b) {
  napi_value v;
  napi_get_boolean(env, b, &v);
  return v;
}

inline napi_value makeNull(napi_env env) {
  napi_value v;
  napi_get_null(env, &v);
  return v;
}

inline napi_value makeBigInt(napi_env env, std::int64_t i) {
  napi_value v;
  napi_create_bigint_int64(env, i, &v);
  return v;
}

inline napi_value undefined(napi_env env) {
  napi_value v;
  napi_get_undefined(env, &v);
  return v;
}

inline void set(napi_env env, napi_value object, const char* name, napi_value value) {
  napi_set_named_property(env, object, name, value);
}

inline napi_value makeObject(napi_env env) {
  napi_value o;
  napi_create_object(env, &o);
  return o;
}

// A JavaScript array of the items, each made by `make(item)`.
template <class T, class Make>
napi_value arrayOf(napi_env env, const std::vector<T>& items, Make make) {
  napi_value out;
  napi_create_array_with_length(env, items.size(), &out);
  for (std::size_t i = 0; i < items.size(); ++i) {
    napi_set_element(env, out, static_cast<std::uint32_t>(i), make(items[i]));
  }
  return out;
}

// Up to `n` arguments; missing ones are undefined.
inline std::vector<napi_value> arguments(napi_env env, napi_callback_info info, std::size_t n) {
  std::vector<napi_value> args(n);
  std::size_t count = n;
  napi_get_cb_info(env, info, &count, args.data(), nullptr, nullptr);
  for (std::size_t i = count; i < n; ++i) args[i] = undefined(env);
  return args;
}

inline napi_value typeError(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return nullptr;
}

// A setter of one flag: calls `set` with the one boolean argument, or throws
// TypeError "Expected (boolean)".
template <class Set>
napi_value booleanSetter(napi_env env, napi_callback_info info, Set set) {
  auto a = arguments(env, info, 1);
  auto flag = boolean(env, a[0]);
  if (!flag) return typeError(env, "Expected (boolean)");
  set(*flag);
  return undefined(env);
}

// A setter of one flag of a numbered thing: calls `set` with (number, flag),
// or throws TypeError `usage`.
template <class Set>
napi_value numberedBooleanSetter(napi_env env, napi_callback_info info, const char* usage, Set set) {
  auto a = arguments(env, info, 2);
  auto number = integer(env, a[0]);
  auto flag = boolean(env, a[1]);
  if (!number || !flag) return typeError(env, usage);
  set(*number, *flag);
  return undefined(env);
}

}  // namespace platform::node::js
