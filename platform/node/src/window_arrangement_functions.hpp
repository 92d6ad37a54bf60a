#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of window arrangement and
// element actions: screens, accessibility windows tied to window-server
// windows (with the lag of their bounds), the window order, the answers of
// actions and of activation, and the actions performed.
bool defineWindowArrangementFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
