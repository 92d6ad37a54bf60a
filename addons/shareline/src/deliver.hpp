#pragma once

#include <node_api.h>

namespace shareline {

// The calls into JavaScript of the two thread-safe functions. Each takes
// ownership of its payload (a std::u16string, a std::vector<std::string> of
// UTF-8 paths) and frees it in every case; without an environment or a
// callback (the function is being torn down) nothing else happens.
void deliverSelection(napi_env env, napi_value callback, void* context, void* data);
void deliverFiles(napi_env env, napi_value callback, void* context, void* data);

}  // namespace shareline
