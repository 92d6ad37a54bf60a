#pragma once

#include <node_api.h>

#include <cstdint>

// The nine long operations of deskpilot.node: each runs its entry point on a
// Node-API worker thread and resolves a promise with {json}, plus "png" when
// a capture made an image. The promise is never rejected: failures arrive as
// result envelopes inside "json".
namespace deskpilot::node {

// The asynchronous kinds, by the number each one has.
enum class AsyncKind : std::int32_t {
  Observe = 0,
  Capture = 1,
  ElementAction = 2,
  Inspect = 3,
  Subtree = 4,
  Activate = 5,
  WindowAction = 6,
  PreviewRead = 7,
  PreviewStart = 8,
};

// (request: string, requestId: number) → Promise of {json, png?}. Bad
// arguments throw TypeError "Expected (string, number)" and start nothing.
napi_value startAsync(napi_env env, napi_callback_info info, AsyncKind kind);

template <AsyncKind kind>
napi_value asyncFunction(napi_env env, napi_callback_info info) {
  return startAsync(env, info, kind);
}

}  // namespace deskpilot::node
