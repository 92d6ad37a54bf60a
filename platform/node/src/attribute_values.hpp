#pragma once

#include <node_api.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/cf_value.hpp"

namespace platform::node {

// Exactly `n` numbers from a JavaScript array; nothing for another shape.
std::optional<std::vector<double>> numbers(napi_env env, napi_value v, std::size_t n);

// JavaScript to attribute value: strings, booleans, numbers (whole ones as
// integers), null (no value), arrays, and one-key objects {element: id},
// {point: [x, y]}, {size: [w, h]}, {rect: [x, y, w, h]}, {range: [loc, len]},
// {error: code}, {dictionary: {...}}. Nothing for another shape.
std::optional<CFValue> toValue(napi_env env, napi_value v);

// A JavaScript array of accessibility error codes; nothing for another shape.
std::optional<std::vector<AXError>> errorCodes(napi_env env, napi_value v);

}  // namespace platform::node
