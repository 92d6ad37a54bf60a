#pragma once

#include <node_api.h>

#include <span>

// Calling back into JavaScript from a module.
namespace platform::node {

// Calls `function` with the arguments and undefined as `this`; the result is
// dropped. False when the call could not be made or threw.
bool callFunction(napi_env env, napi_value function, std::span<const napi_value> arguments);

// Calls the method `name` of `object` with the arguments and `object` as
// `this`; gives its result, or null (the C++ pointer) when the object has no
// such function or the call threw.
napi_value callMethod(napi_env env, napi_value object, const char* name, std::span<const napi_value> arguments);

}  // namespace platform::node
