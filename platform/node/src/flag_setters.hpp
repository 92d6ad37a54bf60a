#pragma once

#include <node_api.h>

#include <cstdint>

#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/readers.hpp"

// The two shapes of platform_sim's switches: one flag, or one flag of a
// numbered thing.
namespace platform::node {

// Calls `set` with the one boolean argument, or throws TypeError
// "Expected (boolean)".
template <class Set>
napi_value booleanSetter(napi_env env, napi_callback_info info, Set set) {
  auto a = leadingArguments<1>(env, info);
  auto flag = readBoolean(env, a[0]);
  if (!flag) return throwTypeError(env, "Expected (boolean)");
  set(*flag);
  return undefined(env);
}

// Calls `set` with (number, flag), or throws TypeError `usage`.
template <class Set>
napi_value numberedBooleanSetter(napi_env env, napi_callback_info info, const char* usage, Set set) {
  auto a = leadingArguments<2>(env, info);
  auto number = readInt64(env, a[0]);
  auto flag = readBoolean(env, a[1]);
  if (!number || !flag) return throwTypeError(env, usage);
  set(*number, *flag);
  return undefined(env);
}

}  // namespace platform::node
