// typeover.node: pastes into the focused field of another application and
// puts the user's pasteboard back afterwards.
#include <node_api.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/node/main_queue.hpp"
#include "platform/node/module_helpers.hpp"
#include "platform/services.hpp"
#include "typeover/typeover.hpp"

namespace {

using platform::node::exportFunction;
using platform::node::undefinedValue;

constexpr const char* kMainThreadMessage = "Call the paste helper from the main thread.";
constexpr const char* kPasteArgumentsMessage = "Text to paste and a focus token are required.";
constexpr const char* kWatchArgumentsMessage = "Pass whether to watch apps.";

// One helper per process, made by the first call on the main thread and kept
// for the life of the process: its delayed restore and observers may still
// run while node shuts down. Only the main thread touches it.
typeover::Typeover* instance = nullptr;

typeover::Typeover& helper() {
  if (!instance) instance = new typeover::Typeover(platform::services());
  return *instance;
}

// A host that ends within the 600 ms after a paste never runs the delayed
// restore; the end of its main environment puts the user's pasteboard back
// instead.
void restoreAtTeardown(void* /*unused*/) {
  if (instance) instance->restorePending();
}

// process.exit() and an uncaught exception end node without tearing its
// environments down, so the process's own exit restores too. exit() called
// from another thread must not touch the main thread's helper.
void restoreAtExit() {
  if (platform::isMainThread()) restoreAtTeardown(nullptr);
}

bool requireMainThread(napi_env env) {
  if (platform::services().dispatch.isMainThread()) {
    // The delayed restore needs the main queue served.
    platform::node::attachMainQueue(env);
    return true;
  }
  napi_throw_error(env, nullptr, kMainThreadMessage);
  return false;
}

napi_value paste(napi_env env, napi_callback_info info) {
  if (!requireMainThread(env)) return undefinedValue(env);
  std::size_t argc = 2;
  napi_value argv[2];
  if (napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr) != napi_ok || argc != 2) {
    return platform::node::throwTypeError(env, kPasteArgumentsMessage);
  }
  napi_valuetype textType = napi_undefined;
  napi_valuetype tokenType = napi_undefined;
  std::int32_t token = 0;
  if (napi_typeof(env, argv[0], &textType) != napi_ok || textType != napi_string ||
      napi_typeof(env, argv[1], &tokenType) != napi_ok || tokenType != napi_number ||
      napi_get_value_int32(env, argv[1], &token) != napi_ok) {
    return platform::node::throwTypeError(env, kPasteArgumentsMessage);
  }
  std::size_t length = 0;
  napi_get_value_string_utf16(env, argv[0], nullptr, 0, &length);
  std::u16string text(length + 1, u'\0');
  napi_get_value_string_utf16(env, argv[0], text.data(), text.size(), &length);
  text.resize(length);

  auto result = typeover::pasteResultText(helper().paste(text, token));
  napi_value out;
  napi_create_string_utf8(env, result.data(), result.size(), &out);
  return out;
}

napi_value restoreClipboard(napi_env env, napi_callback_info) {
  if (!requireMainThread(env)) return undefinedValue(env);
  helper().restorePending();
  return undefinedValue(env);
}

napi_value captureFocus(napi_env env, napi_callback_info) {
  if (!requireMainThread(env)) return undefinedValue(env);
  auto capture = helper().captureFocus();
  napi_value out;
  if (!capture) {
    napi_get_null(env, &out);
    return out;
  }
  napi_value token;
  napi_value ownApp;
  napi_create_object(env, &out);
  napi_create_int32(env, capture->token, &token);
  napi_get_boolean(env, capture->ownApp, &ownApp);
  napi_set_named_property(env, out, "token", token);
  napi_set_named_property(env, out, "ownApp", ownApp);
  return out;
}

napi_value watchApps(napi_env env, napi_callback_info info) {
  if (!requireMainThread(env)) return undefinedValue(env);
  std::size_t argc = 1;
  napi_value argv[1];
  bool enabled = false;
  if (napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr) != napi_ok || argc != 1 ||
      napi_get_value_bool(env, argv[0], &enabled) != napi_ok) {
    return platform::node::throwTypeError(env, kWatchArgumentsMessage);
  }
  helper().watchApps(enabled);
  return undefinedValue(env);
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // Only the main thread pastes; a Worker's environment ending leaves the
  // main thread's restore to run on time.
  if (platform::isMainThread()) {
    napi_add_env_cleanup_hook(env, restoreAtTeardown, nullptr);
    // The desktop services are made first, so that they outlive the handler.
    static std::once_flag registered;
    std::call_once(registered, [] {
      platform::services();
      std::atexit(restoreAtExit);
    });
  }
  if (!exportFunction(env, exports, "paste", paste) ||
      !exportFunction(env, exports, "restoreClipboard", restoreClipboard) ||
      !exportFunction(env, exports, "captureFocus", captureFocus) ||
      !exportFunction(env, exports, "watchApps", watchApps)) {
    return nullptr;
  }
  return exports;
}

}  // extern "C"
