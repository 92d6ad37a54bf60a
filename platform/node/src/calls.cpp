#include "platform/node/calls.hpp"

#include "platform/node/builders.hpp"

namespace platform::node {

bool callFunction(napi_env env, napi_value function, std::span<const napi_value> arguments) {
  napi_value self = undefined(env);
  return self && napi_call_function(env, self, function, arguments.size(), arguments.data(), nullptr) == napi_ok;
}

}  // namespace platform::node
