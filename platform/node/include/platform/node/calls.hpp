#pragma once

#include <node_api.h>

#include <span>

// Calling back into JavaScript from a module.
namespace platform::node {

// Calls `function` with the arguments and undefined as `this`; the result is
// dropped. False when the call could not be made or threw.
bool callFunction(napi_env env, napi_value function, std::span<const napi_value> arguments);

}  // namespace platform::node
