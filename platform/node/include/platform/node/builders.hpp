#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

// JavaScript values made from C++ ones. A value that cannot be made is null
// (the C++ pointer), and a property or element that cannot be set stays
// unset; the boolean results say so to the callers that care.
namespace platform::node {

napi_value undefined(napi_env env);

napi_value makeNull(napi_env env);

napi_value makeBoolean(napi_env env, bool value);

napi_value makeNumber(napi_env env, double value);

napi_value makeBigInt(napi_env env, std::int64_t value);
napi_value makeBigUint(napi_env env, std::uint64_t value);

// A string from UTF-8, or from UTF-16 code units.
napi_value makeString(napi_env env, std::string_view utf8);
napi_value makeString(napi_env env, std::u16string_view utf16);

// A new Buffer holding a copy of the bytes.
napi_value makeBuffer(napi_env env, std::span<const std::uint8_t> bytes);

napi_value makeObject(napi_env env);

bool setProperty(napi_env env, napi_value object, const char* name, napi_value value);

napi_value makeArray(napi_env env, std::size_t length);

bool setElement(napi_env env, napi_value array, std::size_t index, napi_value value);

// An Array of the items, each made by `make(item)`.
template <class Items, class Make>
napi_value arrayOf(napi_env env, const Items& items, Make make) {
  napi_value out = makeArray(env, std::size(items));
  std::size_t index = 0;
  for (const auto& item : items) setElement(env, out, index++, make(item));
  return out;
}

}  // namespace platform::node
