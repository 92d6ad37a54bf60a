#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of the general pasteboard, the
// keyboard layouts, application activation and attribute writes.
bool definePasteInputFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
