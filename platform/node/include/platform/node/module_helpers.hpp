#pragma once

#include <node_api.h>

// The small Node-API steps that every product module takes.
namespace platform::node {

inline napi_value undefinedValue(napi_env env) {
  napi_value v = nullptr;
  napi_get_undefined(env, &v);
  return v;
}

// Throws an Error (or a TypeError) without a code; gives undefined for the
// function to return.
inline napi_value throwError(napi_env env, const char* message) {
  napi_throw_error(env, nullptr, message);
  return undefinedValue(env);
}

inline napi_value throwTypeError(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return undefinedValue(env);
}

inline bool isFunction(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  return napi_typeof(env, value, &type) == napi_ok && type == napi_function;
}

// Sets a new function `name` on the exports object.
inline bool exportFunction(napi_env env, napi_value exports, const char* name, napi_callback callback) {
  napi_value fn = nullptr;
  return napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &fn) == napi_ok &&
         napi_set_named_property(env, exports, name, fn) == napi_ok;
}

}  // namespace platform::node
