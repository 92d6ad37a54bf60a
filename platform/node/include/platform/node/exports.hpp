#pragma once

#include <node_api.h>

#include <span>

// What a module puts on its exports object. A module whose exports are
// ordinary properties adds each function with exportFunction; one whose
// exports are fixed lists them as `method`s (and `constant`s) and defines
// them all at once.
namespace platform::node {

// Sets a new function `name` on the exports object, as an ordinary property.
bool exportFunction(napi_env env, napi_value exports, const char* name, napi_callback callback);

// A function for defineExports: enumerable, neither writable nor
// configurable.
constexpr napi_property_descriptor method(const char* name, napi_callback callback) {
  return {name, nullptr, callback, nullptr, nullptr, nullptr, napi_enumerable, nullptr};
}

// A value for defineExports, with the attributes of a method.
constexpr napi_property_descriptor constant(const char* name, napi_value value) {
  return {name, nullptr, nullptr, nullptr, nullptr, value, napi_enumerable, nullptr};
}

// Defines the properties on the exports object, in their order.
bool defineExports(napi_env env, napi_value exports, std::span<const napi_property_descriptor> properties);

}  // namespace platform::node
