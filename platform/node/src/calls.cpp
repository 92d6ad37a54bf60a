#include "platform/node/calls.hpp"

#include "platform/node/builders.hpp"
#include "platform/node/readers.hpp"

namespace platform::node {

bool callFunction(napi_env env, napi_value function, std::span<const napi_value> arguments) {
  napi_value self = undefined(env);
  return self && napi_call_function(env, self, function, arguments.size(), arguments.data(), nullptr) == napi_ok;
}

napi_value callMethod(napi_env env, napi_value object, const char* name, std::span<const napi_value> arguments) {
  napi_value method = nullptr;
  napi_value result = nullptr;
  bool called = napi_get_named_property(env, object, name, &method) == napi_ok && isFunction(env, method) &&
                napi_call_function(env, object, method, arguments.size(), arguments.data(), &result) == napi_ok;
  return called ? result : nullptr;
}

}  // namespace platform::node
