#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the scripting of screen capture: colours,
// failures of content, screenshots and streams, held completions, the frames
// and stops of running streams, application icons, and waiting until the
// capture service's answers have been delivered.
bool defineCaptureFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
