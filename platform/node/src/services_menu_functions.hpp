#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of the shared application
// object and of Services messages to its provider.
bool defineServicesMenuFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
