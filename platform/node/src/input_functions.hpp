#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of events and input: posted
// events, creation failures, secure input, the pointer, the user's own input,
// event monitors, run-loop timers, the run-time symbols and listed
// directories.
bool defineInputFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
