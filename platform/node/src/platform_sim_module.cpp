// platform_sim.node: scripts the process-wide simulated desktop from
// JavaScript tests. Test-only; no product module exports these hooks.
#include <node_api.h>

#include <cstdint>

#include "attribute_values.hpp"
#include "call_gate_functions.hpp"
#include "capture_functions.hpp"
#include "event_tap_functions.hpp"
#include "flag_setters.hpp"
#include "input_functions.hpp"
#include "paste_input_functions.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/main_queue.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"
#include "platform/sim/screen_capture.hpp"
#include "raw_answer_functions.hpp"
#include "services_menu_functions.hpp"
#include "window_arrangement_functions.hpp"

namespace {

using namespace platform::node;
using platform::CFValue;
using platform::sim::Desktop;

Desktop& desktop() { return platform::sim::shared(); }

std::optional<std::string> optionalString(napi_env env, napi_value object, const char* name) {
  auto p = readProperty(env, object, name);
  if (!p) return std::nullopt;
  return readString(env, *p);
}

double numberOr(napi_env env, napi_value object, const char* name, double fallback) {
  auto p = readProperty(env, object, name);
  if (!p) return fallback;
  return readNumber(env, *p).value_or(fallback);
}

bool boolOr(napi_env env, napi_value object, const char* name, bool fallback) {
  auto p = readProperty(env, object, name);
  if (!p) return fallback;
  return readBoolean(env, *p).value_or(fallback);
}

// Screen capture goes back to its untouched state with the desktop.
napi_value reset(napi_env env, napi_callback_info) {
  desktop().reset();
  platform::sim::sharedCapture().reset();
  return undefined(env);
}

napi_value setAccessibilityTrusted(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool trusted) { desktop().setAccessibilityTrusted(trusted); });
}

napi_value setScreenRecordingAllowed(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool allowed) { desktop().setScreenRecordingAllowed(allowed); });
}

napi_value useVirtualClock(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  desktop().useVirtualClock(readNumber(env, a[0]).value_or(1000.0));
  return undefined(env);
}

napi_value advanceClock(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto d = readNumber(env, a[0]);
  if (!d) return throwTypeError(env, "Expected (seconds)");
  desktop().advanceClock(*d);
  return undefined(env);
}

napi_value uptime(napi_env env, napi_callback_info) { return makeNumber(env, desktop().systemUptime()); }

napi_value addApplication(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pidValue = typeOf(env, a[0]) == napi_object ? readProperty(env, a[0], "pid") : std::nullopt;
  auto pid = pidValue ? readInt64(env, *pidValue) : std::nullopt;
  if (!pid) return throwTypeError(env, "Expected ({pid, ...})");
  platform::sim::ScriptedApplication app;
  app.pid = static_cast<pid_t>(*pid);
  app.bundleIdentifier = optionalString(env, a[0], "bundleIdentifier");
  app.localizedName = optionalString(env, a[0], "localizedName");
  if (auto d = readProperty(env, a[0], "launchDate")) app.launchDate = readNumber(env, *d);
  app.activationPolicy = static_cast<int>(numberOr(env, a[0], "activationPolicy", 0));
  app.hidden = boolOr(env, a[0], "hidden", false);
  app.active = boolOr(env, a[0], "active", false);
  app.bundlePath = optionalString(env, a[0], "bundlePath");
  if (auto s = readProperty(env, a[0], "startTime")) {
    auto n = numbers(env, *s, 2);
    if (!n) return throwTypeError(env, "Expected startTime [seconds, microseconds]");
    app.startTime = {{static_cast<std::uint64_t>((*n)[0]), static_cast<std::uint64_t>((*n)[1])}};
  }
  desktop().addApplication(app);
  return undefined(env);
}

napi_value terminateApplication(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pid = readInt64(env, a[0]);
  if (!pid) return throwTypeError(env, "Expected (pid)");
  desktop().terminateApplication(static_cast<pid_t>(*pid));
  return undefined(env);
}

napi_value setHidden(napi_env env, napi_callback_info info) {
  return numberedBooleanSetter(env, info, "Expected (pid, boolean)", [](std::int64_t pid, bool hidden) {
    desktop().setHidden(static_cast<pid_t>(pid), hidden);
  });
}

napi_value systemWideElement(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(desktop().systemWideElement()));
}

napi_value applicationElement(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pid = readInt64(env, a[0]);
  if (!pid) return throwTypeError(env, "Expected (pid)");
  return makeNumber(env, static_cast<double>(desktop().applicationElement(static_cast<pid_t>(*pid))));
}

napi_value addElement(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pid = readInt64(env, a[0]);
  if (!pid) return throwTypeError(env, "Expected (pid)");
  return makeNumber(env, static_cast<double>(desktop().addElement(static_cast<pid_t>(*pid))));
}

napi_value setAttribute(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<4>(env, info);
  auto id = readInt64(env, a[0]);
  auto name = readString(env, a[1]);
  auto value = toValue(env, a[2]);
  if (!id || !name || !value) return throwTypeError(env, "Expected (element, name, value, settable?)");
  desktop().setAttribute(static_cast<platform::sim::ElementId>(*id), *name, std::move(*value),
                         readBoolean(env, a[3]).value_or(false));
  return undefined(env);
}

napi_value setAttributeError(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto id = readInt64(env, a[0]);
  auto name = readString(env, a[1]);
  auto code = readInt64(env, a[2]);
  if (!id || !name || !code) return throwTypeError(env, "Expected (element, name, code)");
  desktop().setAttributeError(static_cast<platform::sim::ElementId>(*id), *name, static_cast<platform::AXError>(*code));
  return undefined(env);
}

napi_value setActions(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto id = readInt64(env, a[0]);
  auto items = readArray(env, a[1]);
  if (!id || !items) return throwTypeError(env, "Expected (element, names)");
  std::vector<std::string> names;
  for (napi_value item : *items) {
    auto s = readString(env, item);
    if (!s) return throwTypeError(env, "Expected (element, names)");
    names.push_back(*s);
  }
  desktop().setActions(static_cast<platform::sim::ElementId>(*id), std::move(names));
  return undefined(env);
}

napi_value setDelay(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto id = readInt64(env, a[0]);
  auto seconds = readNumber(env, a[1]);
  if (!id || !seconds) return throwTypeError(env, "Expected (element, seconds)");
  desktop().setDelay(static_cast<platform::sim::ElementId>(*id), *seconds);
  return undefined(env);
}

napi_value setElementError(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto id = readInt64(env, a[0]);
  auto code = readInt64(env, a[1]);
  if (!id || !code) return throwTypeError(env, "Expected (element, code)");
  desktop().setElementError(static_cast<platform::sim::ElementId>(*id), static_cast<platform::AXError>(*code));
  return undefined(env);
}

napi_value addWindow(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  if (typeOf(env, a[0]) != napi_object) return throwTypeError(env, "Expected ({number, pid, ...})");
  auto number = readProperty(env, a[0], "number");
  auto pid = readProperty(env, a[0], "pid");
  if (!number || !pid) return throwTypeError(env, "Expected ({number, pid, ...})");
  platform::sim::ScriptedWindow w;
  w.number = static_cast<std::uint32_t>(readInt64(env, *number).value_or(0));
  w.pid = static_cast<pid_t>(readInt64(env, *pid).value_or(0));
  w.bounds = {{numberOr(env, a[0], "x", 0), numberOr(env, a[0], "y", 0)},
              {numberOr(env, a[0], "width", 0), numberOr(env, a[0], "height", 0)}};
  w.title = optionalString(env, a[0], "title");
  w.onScreen = boolOr(env, a[0], "onScreen", true);
  w.layer = static_cast<std::int64_t>(numberOr(env, a[0], "layer", 0));
  w.ownerName = optionalString(env, a[0], "ownerName");
  w.desktopElement = boolOr(env, a[0], "desktopElement", false);
  desktop().addWindow(w);
  return undefined(env);
}

napi_value removeWindow(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto number = readInt64(env, a[0]);
  if (!number) return throwTypeError(env, "Expected (number)");
  desktop().removeWindow(static_cast<std::uint32_t>(*number));
  return undefined(env);
}

napi_value clearWindows(napi_env env, napi_callback_info) {
  desktop().clearWindows();
  return undefined(env);
}

napi_value addDisplay(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto id = typeOf(env, a[0]) == napi_object ? readProperty(env, a[0], "id") : std::nullopt;
  if (!id) return throwTypeError(env, "Expected ({id, ...})");
  platform::sim::ScriptedDisplay d;
  d.id = static_cast<platform::CGDirectDisplayID>(readInt64(env, *id).value_or(0));
  d.bounds = {{numberOr(env, a[0], "x", 0), numberOr(env, a[0], "y", 0)},
              {numberOr(env, a[0], "width", 0), numberOr(env, a[0], "height", 0)}};
  if (auto p = readProperty(env, a[0], "pixelWidth")) {
    d.pixelWidth = static_cast<std::size_t>(readInt64(env, *p).value_or(0));
  }
  d.mirrors = static_cast<platform::CGDirectDisplayID>(numberOr(env, a[0], "mirrors", 0));
  desktop().addDisplay(d);
  return undefined(env);
}

napi_value calls(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().calls(), [&](const platform::sim::CallRecord& c) {
    napi_value o = makeObject(env);
    setProperty(env, o, "function", makeString(env, c.function));
    setProperty(env, o, "element", makeNumber(env, static_cast<double>(c.element)));
    setProperty(env, o, "pid", makeNumber(env, c.pid));
    setProperty(env, o, "attribute", makeString(env, c.attribute));
    setProperty(env, o, "timeout", makeNumber(env, c.timeout));
    setProperty(env, o, "uptime", makeNumber(env, c.uptime));
    setProperty(env, o, "mainThread", makeBoolean(env, c.mainThread));
    return o;
  });
}

napi_value clearCalls(napi_env env, napi_callback_info) {
  desktop().clearCalls();
  return undefined(env);
}

napi_value pendingMainTasks(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(desktop().pendingMainTasks()));
}

napi_value mainQueueAttached(napi_env env, napi_callback_info) {
  return makeBoolean(env, platform::mainQueueAttached());
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // Scripting goes with serving the main queue: tests that drive the desktop
  // from JavaScript expect main-thread tasks to run.
  attachMainQueue(env);
  const napi_property_descriptor properties[] = {
      method("reset", reset),
      method("setAccessibilityTrusted", setAccessibilityTrusted),
      method("setScreenRecordingAllowed", setScreenRecordingAllowed),
      method("useVirtualClock", useVirtualClock),
      method("advanceClock", advanceClock),
      method("uptime", uptime),
      method("addApplication", addApplication),
      method("terminateApplication", terminateApplication),
      method("setHidden", setHidden),
      method("systemWideElement", systemWideElement),
      method("applicationElement", applicationElement),
      method("addElement", addElement),
      method("setAttribute", setAttribute),
      method("setAttributeError", setAttributeError),
      method("setActions", setActions),
      method("setDelay", setDelay),
      method("setElementError", setElementError),
      method("addWindow", addWindow),
      method("removeWindow", removeWindow),
      method("clearWindows", clearWindows),
      method("addDisplay", addDisplay),
      method("calls", calls),
      method("clearCalls", clearCalls),
      method("pendingMainTasks", pendingMainTasks),
      method("mainQueueAttached", mainQueueAttached),
  };
  defineExports(env, exports, properties);
  definePasteInputFunctions(env, exports);
  defineServicesMenuFunctions(env, exports);
  defineInputFunctions(env, exports);
  defineCaptureFunctions(env, exports);
  defineWindowArrangementFunctions(env, exports);
  defineRawAnswerFunctions(env, exports);
  defineCallGateFunctions(env, exports);
  defineEventTapFunctions(env, exports);
  return exports;
}

}  // extern "C"
