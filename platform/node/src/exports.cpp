#include "platform/node/exports.hpp"

namespace platform::node {

bool exportFunction(napi_env env, napi_value exports, const char* name, napi_callback callback) {
  napi_value function = nullptr;
  return napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &function) == napi_ok &&
         napi_set_named_property(env, exports, name, function) == napi_ok;
}

bool defineExports(napi_env env, napi_value exports, std::span<const napi_property_descriptor> properties) {
  return napi_define_properties(env, exports, properties.size(), properties.data()) == napi_ok;
}

}  // namespace platform::node
