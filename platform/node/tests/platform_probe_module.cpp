// platform_probe.node: a second module linked to libplatform, standing for a
// product module. It only reaches the desktop through platform::services().
#include <node_api.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/main_queue.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"

namespace {

using namespace platform::node;

std::atomic<int> tasksRun{0};
std::atomic<int> tasksOnMainThread{0};

// What the watch below saw; touched on the main thread only.
struct Watch {
  std::optional<platform::EventMonitorToken> monitor;
  std::optional<platform::RunLoopTimerToken> timer;
  int events = 0;
  int eventsOnMainThread = 0;
  std::int64_t lastUserData = 0;
  int ticks = 0;
  int ticksOnMainThread = 0;
};
Watch watching;

napi_value runningApplications(napi_env env, napi_callback_info) {
  return arrayOf(env, platform::services().workspace.runningApplications(), [&](const auto& app) {
    napi_value o = makeObject(env);
    setProperty(env, o, "pid", makeNumber(env, app.pid));
    if (app.bundleIdentifier) setProperty(env, o, "bundleIdentifier", makeString(env, *app.bundleIdentifier));
    return o;
  });
}

napi_value isProcessTrusted(napi_env env, napi_callback_info) {
  return makeBoolean(env, platform::services().accessibility.isProcessTrusted());
}

// Reads "AXTitle" of an application element, the way product code would.
napi_value applicationTitle(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pid = readInt64(env, a[0]);
  if (!pid) return throwTypeError(env, "Expected (pid)");
  auto& ax = platform::services().accessibility;
  auto title = ax.copyAttributeValue(ax.createApplication(static_cast<pid_t>(*pid)), "AXTitle");
  if (!title || !title->isString()) return makeNumber(env, title ? 0 : platform::code(title.error()));
  return makeString(env, title->string());
}

napi_value attach(napi_env env, napi_callback_info) { return makeBoolean(env, attachMainQueue(env)); }

// Queues one main-queue task from a thread of its own.
napi_value postFromWorker(napi_env env, napi_callback_info) {
  std::thread worker([] {
    platform::services().dispatch.asyncMain([] {
      if (platform::isMainThread()) ++tasksOnMainThread;
      ++tasksRun;
    });
  });
  worker.join();
  return undefined(env);
}

// A global event monitor for every event type and a 0.1 s run-loop timer, as
// a product module installs them.
napi_value watch(napi_env env, napi_callback_info) {
  auto& s = platform::services();
  watching.monitor = s.eventMonitors.addGlobalMonitor(~platform::NSEventMask{0}, [](const platform::AppKitEvent& e) {
    ++watching.events;
    if (platform::isMainThread()) ++watching.eventsOnMainThread;
    watching.lastUserData = e.cgEvent.getIntegerValueField(platform::kCGEventSourceUserData);
  });
  watching.timer = s.mainRunLoop.addRepeatingTimer(0.1, [] {
    ++watching.ticks;
    if (platform::isMainThread()) ++watching.ticksOnMainThread;
  });
  return undefined(env);
}

napi_value unwatch(napi_env env, napi_callback_info) {
  auto& s = platform::services();
  if (watching.monitor) s.eventMonitors.removeMonitor(*watching.monitor);
  if (watching.timer) s.mainRunLoop.invalidateTimer(*watching.timer);
  watching = Watch{};
  return undefined(env);
}

napi_value watchState(napi_env env, napi_callback_info) {
  napi_value o = makeObject(env);
  setProperty(env, o, "events", makeNumber(env, watching.events));
  setProperty(env, o, "eventsOnMainThread", makeNumber(env, watching.eventsOnMainThread));
  setProperty(env, o, "lastUserData", makeBigInt(env, watching.lastUserData));
  setProperty(env, o, "ticks", makeNumber(env, watching.ticks));
  setProperty(env, o, "ticksOnMainThread", makeNumber(env, watching.ticksOnMainThread));
  return o;
}

napi_value taskState(napi_env env, napi_callback_info) {
  napi_value o = makeObject(env);
  setProperty(env, o, "ran", makeNumber(env, tasksRun.load()));
  setProperty(env, o, "onMainThread", makeNumber(env, tasksOnMainThread.load()));
  return o;
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("runningApplications", runningApplications),
      method("isProcessTrusted", isProcessTrusted),
      method("applicationTitle", applicationTitle),
      method("attach", attach),
      method("postFromWorker", postFromWorker),
      method("taskState", taskState),
      method("watch", watch),
      method("unwatch", unwatch),
      method("watchState", watchState),
  };
  defineExports(env, exports, properties);
  return exports;
}

}  // extern "C"
