// platform_probe.node: a second module linked to libplatform, standing for a
// product module. It only reaches the desktop through platform::services().
#include <node_api.h>

#include <atomic>
#include <optional>
#include <thread>

#include "../src/napi_values.hpp"
#include "platform/node/main_queue.hpp"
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
  auto apps = platform::services().workspace.runningApplications();
  napi_value out;
  napi_create_array_with_length(env, apps.size(), &out);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    napi_value o;
    napi_create_object(env, &o);
    js::set(env, o, "pid", js::makeNumber(env, apps[i].pid));
    if (apps[i].bundleIdentifier) js::set(env, o, "bundleIdentifier", js::makeString(env, *apps[i].bundleIdentifier));
    napi_set_element(env, out, static_cast<std::uint32_t>(i), o);
  }
  return out;
}

napi_value isProcessTrusted(napi_env env, napi_callback_info) {
  return js::makeBoolean(env, platform::services().accessibility.isProcessTrusted());
}

// Reads "AXTitle" of an application element, the way product code would.
napi_value applicationTitle(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pid = js::integer(env, a[0]);
  if (!pid) return js::typeError(env, "Expected (pid)");
  auto& ax = platform::services().accessibility;
  auto title = ax.copyAttributeValue(ax.createApplication(static_cast<pid_t>(*pid)), "AXTitle");
  if (!title || !title->isString()) return js::makeNumber(env, title ? 0 : platform::code(title.error()));
  return js::makeString(env, title->string());
}

napi_value attach(napi_env env, napi_callback_info) { return js::makeBoolean(env, attachMainQueue(env)); }

// Queues one main-queue task from a thread of its own.
napi_value postFromWorker(napi_env env, napi_callback_info) {
  std::thread worker([] {
    platform::services().dispatch.asyncMain([] {
      if (platform::isMainThread()) ++tasksOnMainThread;
      ++tasksRun;
    });
  });
  worker.join();
  return js::undefined(env);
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
  return js::undefined(env);
}

napi_value unwatch(napi_env env, napi_callback_info) {
  auto& s = platform::services();
  if (watching.monitor) s.eventMonitors.removeMonitor(*watching.monitor);
  if (watching.timer) s.mainRunLoop.invalidateTimer(*watching.timer);
  watching = Watch{};
  return js::undefined(env);
}

napi_value watchState(napi_env env, napi_callback_info) {
  napi_value o;
  napi_create_object(env, &o);
  js::set(env, o, "events", js::makeNumber(env, watching.events));
  js::set(env, o, "eventsOnMainThread", js::makeNumber(env, watching.eventsOnMainThread));
  js::set(env, o, "lastUserData", js::makeBigInt(env, watching.lastUserData));
  js::set(env, o, "ticks", js::makeNumber(env, watching.ticks));
  js::set(env, o, "ticksOnMainThread", js::makeNumber(env, watching.ticksOnMainThread));
  return o;
}

napi_value taskState(napi_env env, napi_callback_info) {
  napi_value o;
  napi_create_object(env, &o);
  js::set(env, o, "ran", js::makeNumber(env, tasksRun.load()));
  js::set(env, o, "onMainThread", js::makeNumber(env, tasksOnMainThread.load()));
  return o;
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      {"runningApplications", nullptr, runningApplications, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"isProcessTrusted", nullptr, isProcessTrusted, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"applicationTitle", nullptr, applicationTitle, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"attach", nullptr, attach, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"postFromWorker", nullptr, postFromWorker, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"taskState", nullptr, taskState, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"watch", nullptr, watch, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"unwatch", nullptr, unwatch, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"watchState", nullptr, watchState, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
  };
  napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties);
  return exports;
}

}  // extern "C"
