#pragma once

#include <node_api.h>

// Throwing from a module's function. Each throws with the message and no
// code, and gives undefined for the function to return.
namespace platform::node {

napi_value throwError(napi_env env, const char* message);

napi_value throwTypeError(napi_env env, const char* message);

}  // namespace platform::node
