// globewatch.node: reports presses of the Fn (globe) key to a JavaScript
// callback and keeps the system's globe-key action from running when Fn is
// pressed and released alone.
#include <node_api.h>

#include <memory>
#include <mutex>
#include <utility>

#include "globewatch/fn_key_monitor.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/calls.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"

namespace {

using platform::node::exactArguments;
using platform::node::exportFunction;
using platform::node::isFunction;
using platform::node::makeNumber;
using platform::node::makeString;
using platform::node::throwError;
using platform::node::throwTypeError;
using platform::node::undefined;

constexpr const char* kStartOnce = "Start the Fn key monitor once, after the app is ready.";
constexpr const char* kCallbackRequired = "An Fn key callback is required.";
constexpr const char* kCallbackFailed = "Could not create the Fn key callback.";
constexpr const char* kPrepareFailed = "Could not prepare the Fn key callback.";
constexpr const char* kThreadFailed = "Could not start the Fn key monitor thread.";
constexpr const char* kWatchFailed = "Could not watch the Fn key. Check Accessibility access.";

constexpr const char* kResourceName = "Fn key monitor";

void report(const globewatch::FnKeyReport& fnKeyReport);

struct Module {
  // "start", "stop" and the clean-up hooks: "stop" may come from any thread.
  std::mutex lifecycle;
  // The route to the JavaScript callback while started. Written only while
  // no monitor thread runs, so the monitor thread reads it unlocked.
  napi_threadsafe_function delivery = nullptr;
  // The environment that started the monitor.
  napi_env deliveryEnv = nullptr;
  globewatch::FnKeyMonitor monitor{platform::services(), report};
};

Module& module() {
  // Never destroyed: the monitor thread may still run while the process exits.
  static Module* m = new Module;
  return *m;
}

void report(const globewatch::FnKeyReport& fnKeyReport) {
  napi_threadsafe_function delivery = module().delivery;
  if (!delivery) return;
  auto owned = std::make_unique<globewatch::FnKeyReport>(fnKeyReport);
  if (napi_call_threadsafe_function(delivery, owned.get(), napi_tsfn_nonblocking) == napi_ok) (void)owned.release();
}

// On the JavaScript thread; owns the report in every case.
void deliver(napi_env env, napi_value callback, void* /*context*/, void* data) {
  std::unique_ptr<globewatch::FnKeyReport> fnKeyReport(static_cast<globewatch::FnKeyReport*>(data));
  if (!env || !callback) return;
  const char* kind = "other";
  if (fnKeyReport->kind == static_cast<std::int32_t>(globewatch::FnKeyKind::Down)) kind = "down";
  if (fnKeyReport->kind == static_cast<std::int32_t>(globewatch::FnKeyKind::Up)) kind = "up";
  const napi_value arguments[] = {makeString(env, kind), makeNumber(env, fnKeyReport->uptime)};
  if (!arguments[0] || !arguments[1]) return;
  platform::node::callFunction(env, callback, arguments);
}

// The monitor thread is joined before the callback goes, so no report is
// queued on a released function.
void stopMonitoring(Module& m) {
  m.monitor.stop();
  m.deliveryEnv = nullptr;
  if (napi_threadsafe_function delivery = std::exchange(m.delivery, nullptr)) {
    napi_release_threadsafe_function(delivery, napi_tsfn_abort);
  }
}

napi_value start(napi_env env, napi_callback_info info) {
  Module& m = module();
  std::scoped_lock lock(m.lifecycle);
  platform::Services& services = platform::services();
  if (!services.dispatch.isMainThread() || !services.application.sharedApplicationExists() || m.delivery) {
    return throwError(env, kStartOnce);
  }
  auto argv = exactArguments<1>(env, info);
  if (!argv || !isFunction(env, (*argv)[0])) return throwTypeError(env, kCallbackRequired);
  napi_value callback = (*argv)[0];
  napi_value name;
  napi_threadsafe_function delivery = nullptr;
  if (napi_create_string_utf8(env, kResourceName, NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_threadsafe_function(env, callback, nullptr, name, 0, 1, nullptr, nullptr, nullptr, deliver,
                                      &delivery) != napi_ok) {
    return throwError(env, kCallbackFailed);
  }
  m.delivery = delivery;
  m.deliveryEnv = env;
  // Waiting for the Fn key must not keep node alive.
  if (napi_unref_threadsafe_function(env, delivery) != napi_ok) {
    stopMonitoring(m);
    return throwError(env, kPrepareFailed);
  }
  switch (m.monitor.start()) {
    case globewatch::FnKeyMonitor::StartResult::Watching:
      return undefined(env);
    case globewatch::FnKeyMonitor::StartResult::ThreadFailed:
      stopMonitoring(m);
      return throwError(env, kThreadFailed);
    case globewatch::FnKeyMonitor::StartResult::TapFailed:
      break;
  }
  stopMonitoring(m);
  return throwError(env, kWatchFailed);
}

napi_value stop(napi_env env, napi_callback_info /*info*/) {
  Module& m = module();
  std::scoped_lock lock(m.lifecycle);
  stopMonitoring(m);
  return undefined(env);
}

// Every environment that loads the module adds this hook; only the end of the
// environment that started the monitor stops it, so a Worker that ends
// leaves the host's monitor running.
void cleanup(void* arg) {
  Module& m = module();
  std::scoped_lock lock(m.lifecycle);
  if (m.delivery && m.deliveryEnv == static_cast<napi_env>(arg)) stopMonitoring(m);
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  if (!exportFunction(env, exports, "start", start) || !exportFunction(env, exports, "stop", stop) ||
      napi_add_env_cleanup_hook(env, cleanup, env) != napi_ok) {
    return nullptr;
  }
  return exports;
}

}  // extern "C"
