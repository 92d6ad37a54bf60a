#include "platform/node/errors.hpp"

#include "platform/node/builders.hpp"

namespace platform::node {

napi_value throwError(napi_env env, const char* message) {
  napi_throw_error(env, nullptr, message);
  return undefined(env);
}

napi_value throwTypeError(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return undefined(env);
}

}  // namespace platform::node
