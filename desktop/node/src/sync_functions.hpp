#pragma once

#include <node_api.h>

// The functions of deskpilot.node that run their entry point on the calling
// JavaScript thread and return directly.
namespace deskpilot::node {

napi_value previewPin(napi_env env, napi_callback_info info);
napi_value previewStop(napi_env env, napi_callback_info info);
napi_value previewRevocations(napi_env env, napi_callback_info info);
napi_value previewFrame(napi_env env, napi_callback_info info);
napi_value capabilities(napi_env env, napi_callback_info info);
napi_value displays(napi_env env, napi_callback_info info);
napi_value postInput(napi_env env, napi_callback_info info);
napi_value frontmost(napi_env env, napi_callback_info info);
napi_value cursorWindowBounds(napi_env env, napi_callback_info info);
napi_value setCursorWindows(napi_env env, napi_callback_info info);
napi_value keyCharacters(napi_env env, napi_callback_info info);
napi_value inputState(napi_env env, napi_callback_info info);
napi_value stopInputWatch(napi_env env, napi_callback_info info);
napi_value cancel(napi_env env, napi_callback_info info);
napi_value releaseObservation(napi_env env, napi_callback_info info);

}  // namespace deskpilot::node
