#pragma once

#include <node_api.h>

namespace platform::node {

// Adds to platform_sim's exports the answers scripted as raw values:
// window-list entries of any shape, a window list that cannot be read, and
// parameterised attributes answered per parameter.
bool defineRawAnswerFunctions(napi_env env, napi_value exports);

}  // namespace platform::node
