#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Typed reads of JavaScript values. Each gives nothing when the value is not
// of its type; it never converts one type into another. Strings are copied,
// and a copy that cannot be made gives nothing as well.
namespace platform::node {

napi_valuetype typeOf(napi_env env, napi_value value);

// Undefined or null.
bool isNullish(napi_env env, napi_value value);

bool isFunction(napi_env env, napi_value value);

// A string as UTF-8.
std::optional<std::string> readString(napi_env env, napi_value value);

// A string as its UTF-16 code units.
std::optional<std::u16string> readUtf16(napi_env env, napi_value value);

std::optional<bool> readBoolean(napi_env env, napi_value value);

std::optional<double> readNumber(napi_env env, napi_value value);

// A Number as an integer, the way Node-API converts it (fractions cut off;
// the 32-bit readers wrap around).
std::optional<std::int64_t> readInt64(napi_env env, napi_value value);
std::optional<std::int32_t> readInt32(napi_env env, napi_value value);
std::optional<std::uint32_t> readUint32(napi_env env, napi_value value);

// A BigInt that fits in 64 signed bits.
std::optional<std::int64_t> readBigInt64(napi_env env, napi_value value);

// The elements of an Array.
std::optional<std::vector<napi_value>> readArray(napi_env env, napi_value value);

// An object's named property, when it has one that is neither undefined nor
// null.
std::optional<napi_value> readProperty(napi_env env, napi_value object, const char* name);

}  // namespace platform::node
