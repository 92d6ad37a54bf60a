// shareline.node: makes the host the provider of its Services menu entries
// and hands the selected text or files to JavaScript.
#include <node_api.h>

#include <memory>
#include <utility>

#include "deliver.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"
#include "velto_text_service.hpp"

namespace {

using platform::node::exactArguments;
using platform::node::isFunction;
using platform::node::throwError;
using platform::node::throwTypeError;

constexpr const char* kRegisterOnce = "Register the macOS service once, after the app is ready.";
constexpr const char* kCallbacksRequired = "Selected-text and selected-files callbacks are required.";
constexpr const char* kTextCallbackFailed = "Could not create the selected-text callback.";
constexpr const char* kFilesCallbackFailed = "Could not create the selected-files callback.";
constexpr const char* kCleanupFailed = "Could not prepare selected-text callback cleanup.";

constexpr const char* kTextResourceName = "Send to Velto";
constexpr const char* kFilesResourceName = "Ask Velto Agent";
// One selection at a time; a few file drops may wait.
constexpr std::size_t kTextQueueSize = 1;
constexpr std::size_t kFilesQueueSize = 8;

// The provider while the module is registered. Only the main thread touches
// it: "register", the Services messages and the clean-up hook all run there.
std::shared_ptr<shareline::VeltoTextService> provider;

bool createFunction(napi_env env, napi_value callback, const char* resourceName, std::size_t queueSize,
                    napi_threadsafe_function_call_js deliver, napi_threadsafe_function* out) {
  napi_value name;
  return napi_create_string_utf8(env, resourceName, NAPI_AUTO_LENGTH, &name) == napi_ok &&
         napi_create_threadsafe_function(env, callback, nullptr, name, queueSize, 1, nullptr, nullptr, nullptr, deliver,
                                         out) == napi_ok;
}

void unregisterService(void* /*arg*/) {
  platform::services().application.setServicesProvider(nullptr);
  if (!provider) return;
  napi_threadsafe_function text = std::exchange(provider->callback, nullptr);
  napi_threadsafe_function files = std::exchange(provider->filesCallback, nullptr);
  provider.reset();
  if (text) napi_release_threadsafe_function(text, napi_tsfn_abort);
  if (files) napi_release_threadsafe_function(files, napi_tsfn_abort);
}

napi_value registerService(napi_env env, napi_callback_info info) {
  platform::Services& services = platform::services();
  if (!services.dispatch.isMainThread() || !services.application.sharedApplicationExists() || provider) {
    return throwError(env, kRegisterOnce);
  }
  auto argv = exactArguments<2>(env, info);
  if (!argv || !isFunction(env, (*argv)[0]) || !isFunction(env, (*argv)[1])) {
    return throwTypeError(env, kCallbacksRequired);
  }
  auto [textCallback, filesCallback] = *argv;
  napi_threadsafe_function text = nullptr;
  if (!createFunction(env, textCallback, kTextResourceName, kTextQueueSize, shareline::deliverSelection, &text)) {
    return throwError(env, kTextCallbackFailed);
  }
  napi_threadsafe_function files = nullptr;
  if (!createFunction(env, filesCallback, kFilesResourceName, kFilesQueueSize, shareline::deliverFiles, &files)) {
    napi_release_threadsafe_function(text, napi_tsfn_abort);
    return throwError(env, kFilesCallbackFailed);
  }
  // Services may never be used; waiting for them must not keep node alive.
  if (napi_unref_threadsafe_function(env, text) != napi_ok || napi_unref_threadsafe_function(env, files) != napi_ok ||
      napi_add_env_cleanup_hook(env, unregisterService, nullptr) != napi_ok) {
    napi_release_threadsafe_function(text, napi_tsfn_abort);
    napi_release_threadsafe_function(files, napi_tsfn_abort);
    return throwError(env, kCleanupFailed);
  }
  provider = std::make_shared<shareline::VeltoTextService>();
  provider->callback = text;
  provider->filesCallback = files;
  services.application.setServicesProvider(provider);
  services.application.updateDynamicServices();
  return platform::node::undefined(env);
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  if (!platform::node::exportFunction(env, exports, "register", registerService)) return nullptr;
  return exports;
}

}  // extern "C"
