// typeover.node: pastes into the focused field of another application and
// puts the user's pasteboard back afterwards.
#include <node_api.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/main_queue.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"
#include "typeover/typeover.hpp"

namespace {

using platform::node::exactArguments;
using platform::node::exportFunction;
using platform::node::makeBoolean;
using platform::node::makeNull;
using platform::node::makeNumber;
using platform::node::makeObject;
using platform::node::makeString;
using platform::node::readBoolean;
using platform::node::readInt32;
using platform::node::readUtf16;
using platform::node::setProperty;
using platform::node::throwError;
using platform::node::throwTypeError;
using platform::node::undefined;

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
  throwError(env, kMainThreadMessage);
  return false;
}

napi_value paste(napi_env env, napi_callback_info info) {
  if (!requireMainThread(env)) return undefined(env);
  // The readers refuse a String object or a BigInt token like any other type.
  auto argv = exactArguments<2>(env, info);
  auto text = argv ? readUtf16(env, (*argv)[0]) : std::nullopt;
  auto token = argv ? readInt32(env, (*argv)[1]) : std::nullopt;
  if (!text || !token) return throwTypeError(env, kPasteArgumentsMessage);
  return makeString(env, typeover::pasteResultText(helper().paste(*text, *token)));
}

napi_value restoreClipboard(napi_env env, napi_callback_info) {
  if (!requireMainThread(env)) return undefined(env);
  helper().restorePending();
  return undefined(env);
}

napi_value captureFocus(napi_env env, napi_callback_info) {
  if (!requireMainThread(env)) return undefined(env);
  auto capture = helper().captureFocus();
  if (!capture) return makeNull(env);
  napi_value out = makeObject(env);
  setProperty(env, out, "token", makeNumber(env, capture->token));
  setProperty(env, out, "ownApp", makeBoolean(env, capture->ownApp));
  return out;
}

napi_value watchApps(napi_env env, napi_callback_info info) {
  if (!requireMainThread(env)) return undefined(env);
  auto argv = exactArguments<1>(env, info);
  auto enabled = argv ? readBoolean(env, (*argv)[0]) : std::nullopt;
  if (!enabled) return throwTypeError(env, kWatchArgumentsMessage);
  helper().watchApps(*enabled);
  return undefined(env);
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // Only the main thread pastes; a Worker's environment ending leaves the
  // main thread's restore to run on time. Node's main thread has one
  // environment for the life of the process, and every load of the module
  // there (a second require after the cache was cleared, process.dlopen)
  // shares the one helper: the hook is added once, as node accepts a hook
  // only once.
  if (platform::isMainThread()) {
    static std::once_flag registered;
    std::call_once(registered, [env] {
      napi_add_env_cleanup_hook(env, restoreAtTeardown, nullptr);
      // The desktop services are made first, so that they outlive the handler.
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
