#include "platform/node/readers.hpp"

#include <new>

namespace platform::node {

napi_valuetype typeOf(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  return type;
}

bool isNullish(napi_env env, napi_value value) {
  const napi_valuetype type = typeOf(env, value);
  return type == napi_undefined || type == napi_null;
}

bool isFunction(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  return napi_typeof(env, value, &type) == napi_ok && type == napi_function;
}

// The copies are made without letting an exception out: Node-API calls the
// module's functions from C.
std::optional<std::string> readString(napi_env env, napi_value value) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return std::nullopt;
  try {
    std::string out(length, '\0');
    if (napi_get_value_string_utf8(env, value, out.data(), length + 1, &length) != napi_ok) return std::nullopt;
    out.resize(length);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::u16string> readUtf16(napi_env env, napi_value value) {
  std::size_t length = 0;
  if (napi_get_value_string_utf16(env, value, nullptr, 0, &length) != napi_ok) return std::nullopt;
  try {
    std::u16string out(length, u'\0');
    if (napi_get_value_string_utf16(env, value, out.data(), length + 1, &length) != napi_ok) return std::nullopt;
    out.resize(length);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<bool> readBoolean(napi_env env, napi_value value) {
  bool out = false;
  if (napi_get_value_bool(env, value, &out) != napi_ok) return std::nullopt;
  return out;
}

std::optional<double> readNumber(napi_env env, napi_value value) {
  double out = 0;
  if (napi_get_value_double(env, value, &out) != napi_ok) return std::nullopt;
  return out;
}

std::optional<std::int64_t> readInt64(napi_env env, napi_value value) {
  std::int64_t out = 0;
  if (napi_get_value_int64(env, value, &out) != napi_ok) return std::nullopt;
  return out;
}

std::optional<std::int32_t> readInt32(napi_env env, napi_value value) {
  std::int32_t out = 0;
  if (napi_get_value_int32(env, value, &out) != napi_ok) return std::nullopt;
  return out;
}

std::optional<std::uint32_t> readUint32(napi_env env, napi_value value) {
  std::uint32_t out = 0;
  if (napi_get_value_uint32(env, value, &out) != napi_ok) return std::nullopt;
  return out;
}

std::optional<std::int64_t> readBigInt64(napi_env env, napi_value value) {
  std::int64_t out = 0;
  bool lossless = false;
  if (napi_get_value_bigint_int64(env, value, &out, &lossless) != napi_ok || !lossless) return std::nullopt;
  return out;
}

std::optional<std::vector<napi_value>> readArray(napi_env env, napi_value value) {
  bool isArray = false;
  if (napi_is_array(env, value, &isArray) != napi_ok || !isArray) return std::nullopt;
  std::uint32_t length = 0;
  napi_get_array_length(env, value, &length);
  std::vector<napi_value> out(length);
  for (std::uint32_t i = 0; i < length; ++i) napi_get_element(env, value, i, &out[i]);
  return out;
}

std::optional<napi_value> readProperty(napi_env env, napi_value object, const char* name) {
  bool has = false;
  if (napi_has_named_property(env, object, name, &has) != napi_ok || !has) return std::nullopt;
  napi_value out = nullptr;
  if (napi_get_named_property(env, object, name, &out) != napi_ok || isNullish(env, out)) return std::nullopt;
  return out;
}

}  // namespace platform::node
