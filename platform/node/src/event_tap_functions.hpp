#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of event taps: the taps
// present, the system disabling them, waiting until they have dealt with the
// events handed to them, and the events that reached the session after them.
bool defineEventTapFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
