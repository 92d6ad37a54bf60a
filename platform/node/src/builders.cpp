#include "platform/node/builders.hpp"

namespace platform::node {

// Node-API leaves the result alone when it fails, so each stays null then.

napi_value undefined(napi_env env) {
  napi_value out = nullptr;
  napi_get_undefined(env, &out);
  return out;
}

napi_value makeNull(napi_env env) {
  napi_value out = nullptr;
  napi_get_null(env, &out);
  return out;
}

napi_value makeBoolean(napi_env env, bool value) {
  napi_value out = nullptr;
  napi_get_boolean(env, value, &out);
  return out;
}

napi_value makeNumber(napi_env env, double value) {
  napi_value out = nullptr;
  napi_create_double(env, value, &out);
  return out;
}

napi_value makeBigInt(napi_env env, std::int64_t value) {
  napi_value out = nullptr;
  napi_create_bigint_int64(env, value, &out);
  return out;
}

napi_value makeBigUint(napi_env env, std::uint64_t value) {
  napi_value out = nullptr;
  napi_create_bigint_uint64(env, value, &out);
  return out;
}

napi_value makeString(napi_env env, std::string_view utf8) {
  napi_value out = nullptr;
  napi_create_string_utf8(env, utf8.data(), utf8.size(), &out);
  return out;
}

napi_value makeString(napi_env env, std::u16string_view utf16) {
  napi_value out = nullptr;
  napi_create_string_utf16(env, utf16.data(), utf16.size(), &out);
  return out;
}

napi_value makeBuffer(napi_env env, std::span<const std::uint8_t> bytes) {
  napi_value out = nullptr;
  void* copy = nullptr;
  napi_create_buffer_copy(env, bytes.size(), bytes.data(), &copy, &out);
  return out;
}

napi_value makeObject(napi_env env) {
  napi_value out = nullptr;
  napi_create_object(env, &out);
  return out;
}

bool setProperty(napi_env env, napi_value object, const char* name, napi_value value) {
  return napi_set_named_property(env, object, name, value) == napi_ok;
}

napi_value makeArray(napi_env env, std::size_t length) {
  napi_value out = nullptr;
  napi_create_array_with_length(env, length, &out);
  return out;
}

bool setElement(napi_env env, napi_value array, std::size_t index, napi_value value) {
  return napi_set_element(env, array, static_cast<std::uint32_t>(index), value) == napi_ok;
}

}  // namespace platform::node
