#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports a gate on the platform calls of worker
// threads, so that a test can act (cancel, say) while an operation waits
// inside a call, and the hit-test areas of the accessibility stand-in.
bool defineCallGateFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
