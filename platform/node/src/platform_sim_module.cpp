// platform_sim.node: scripts the process-wide simulated desktop from
// JavaScript tests. Test-only; no product module exports these hooks.
#include <node_api.h>

#include "attribute_values.hpp"
#include "call_gate_functions.hpp"
#include "capture_functions.hpp"
#include "event_tap_functions.hpp"
#include "input_functions.hpp"
#include "napi_values.hpp"
#include "paste_input_functions.hpp"
#include "platform/node/main_queue.hpp"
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
  auto p = js::property(env, object, name);
  if (!p) return std::nullopt;
  return js::string(env, *p);
}

double numberOr(napi_env env, napi_value object, const char* name, double fallback) {
  auto p = js::property(env, object, name);
  if (!p) return fallback;
  return js::number(env, *p).value_or(fallback);
}

bool boolOr(napi_env env, napi_value object, const char* name, bool fallback) {
  auto p = js::property(env, object, name);
  if (!p) return fallback;
  return js::boolean(env, *p).value_or(fallback);
}

// Screen capture goes back to its untouched state with the desktop.
napi_value reset(napi_env env, napi_callback_info) {
  desktop().reset();
  platform::sim::sharedCapture().reset();
  return js::undefined(env);
}

napi_value setAccessibilityTrusted(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto b = js::boolean(env, a[0]);
  if (!b) return js::typeError(env, "Expected (boolean)");
  desktop().setAccessibilityTrusted(*b);
  return js::undefined(env);
}

napi_value setScreenRecordingAllowed(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto b = js::boolean(env, a[0]);
  if (!b) return js::typeError(env, "Expected (boolean)");
  desktop().setScreenRecordingAllowed(*b);
  return js::undefined(env);
}

napi_value useVirtualClock(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  desktop().useVirtualClock(js::number(env, a[0]).value_or(1000.0));
  return js::undefined(env);
}

napi_value advanceClock(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto d = js::number(env, a[0]);
  if (!d) return js::typeError(env, "Expected (seconds)");
  desktop().advanceClock(*d);
  return js::undefined(env);
}

napi_value uptime(napi_env env, napi_callback_info) { return js::makeNumber(env, desktop().systemUptime()); }

napi_value addApplication(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pidValue = js::typeOf(env, a[0]) == napi_object ? js::property(env, a[0], "pid") : std::nullopt;
  auto pid = pidValue ? js::integer(env, *pidValue) : std::nullopt;
  if (!pid) return js::typeError(env, "Expected ({pid, ...})");
  platform::sim::ApplicationSpec spec;
  spec.pid = static_cast<pid_t>(*pid);
  spec.bundleIdentifier = optionalString(env, a[0], "bundleIdentifier");
  spec.localizedName = optionalString(env, a[0], "localizedName");
  if (auto d = js::property(env, a[0], "launchDate")) spec.launchDate = js::number(env, *d);
  spec.activationPolicy = static_cast<int>(numberOr(env, a[0], "activationPolicy", 0));
  spec.hidden = boolOr(env, a[0], "hidden", false);
  spec.active = boolOr(env, a[0], "active", false);
  spec.bundlePath = optionalString(env, a[0], "bundlePath");
  if (auto s = js::property(env, a[0], "startTime")) {
    auto n = numbers(env, *s, 2);
    if (!n) return js::typeError(env, "Expected startTime [seconds, microseconds]");
    spec.startTime = {{static_cast<std::uint64_t>((*n)[0]), static_cast<std::uint64_t>((*n)[1])}};
  }
  desktop().addApplication(spec);
  return js::undefined(env);
}

napi_value terminateApplication(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pid = js::integer(env, a[0]);
  if (!pid) return js::typeError(env, "Expected (pid)");
  desktop().terminateApplication(static_cast<pid_t>(*pid));
  return js::undefined(env);
}

napi_value setHidden(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto pid = js::integer(env, a[0]);
  auto hidden = js::boolean(env, a[1]);
  if (!pid || !hidden) return js::typeError(env, "Expected (pid, boolean)");
  desktop().setHidden(static_cast<pid_t>(*pid), *hidden);
  return js::undefined(env);
}

napi_value systemWideElement(napi_env env, napi_callback_info) {
  return js::makeNumber(env, static_cast<double>(desktop().systemWideElement()));
}

napi_value applicationElement(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pid = js::integer(env, a[0]);
  if (!pid) return js::typeError(env, "Expected (pid)");
  return js::makeNumber(env, static_cast<double>(desktop().applicationElement(static_cast<pid_t>(*pid))));
}

napi_value addElement(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pid = js::integer(env, a[0]);
  if (!pid) return js::typeError(env, "Expected (pid)");
  return js::makeNumber(env, static_cast<double>(desktop().addElement(static_cast<pid_t>(*pid))));
}

napi_value setAttribute(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 4);
  auto id = js::integer(env, a[0]);
  auto name = js::string(env, a[1]);
  auto value = toValue(env, a[2]);
  if (!id || !name || !value) return js::typeError(env, "Expected (element, name, value, settable?)");
  desktop().setAttribute(static_cast<platform::sim::ElementId>(*id), *name, std::move(*value),
                         js::boolean(env, a[3]).value_or(false));
  return js::undefined(env);
}

napi_value setAttributeError(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  auto id = js::integer(env, a[0]);
  auto name = js::string(env, a[1]);
  auto code = js::integer(env, a[2]);
  if (!id || !name || !code) return js::typeError(env, "Expected (element, name, code)");
  desktop().setAttributeError(static_cast<platform::sim::ElementId>(*id), *name,
                              static_cast<platform::AXError>(*code));
  return js::undefined(env);
}

napi_value setActions(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto id = js::integer(env, a[0]);
  auto items = js::array(env, a[1]);
  if (!id || !items) return js::typeError(env, "Expected (element, names)");
  std::vector<std::string> names;
  for (napi_value item : *items) {
    auto s = js::string(env, item);
    if (!s) return js::typeError(env, "Expected (element, names)");
    names.push_back(*s);
  }
  desktop().setActions(static_cast<platform::sim::ElementId>(*id), std::move(names));
  return js::undefined(env);
}

napi_value setDelay(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto id = js::integer(env, a[0]);
  auto seconds = js::number(env, a[1]);
  if (!id || !seconds) return js::typeError(env, "Expected (element, seconds)");
  desktop().setDelay(static_cast<platform::sim::ElementId>(*id), *seconds);
  return js::undefined(env);
}

napi_value setElementError(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto id = js::integer(env, a[0]);
  auto code = js::integer(env, a[1]);
  if (!id || !code) return js::typeError(env, "Expected (element, code)");
  desktop().setElementError(static_cast<platform::sim::ElementId>(*id), static_cast<platform::AXError>(*code));
  return js::undefined(env);
}

napi_value addWindow(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  if (js::typeOf(env, a[0]) != napi_object) return js::typeError(env, "Expected ({number, pid, ...})");
  auto number = js::property(env, a[0], "number");
  auto pid = js::property(env, a[0], "pid");
  if (!number || !pid) return js::typeError(env, "Expected ({number, pid, ...})");
  platform::sim::WindowSpec w;
  w.number = static_cast<std::uint32_t>(js::integer(env, *number).value_or(0));
  w.pid = static_cast<pid_t>(js::integer(env, *pid).value_or(0));
  w.bounds = {{numberOr(env, a[0], "x", 0), numberOr(env, a[0], "y", 0)},
              {numberOr(env, a[0], "width", 0), numberOr(env, a[0], "height", 0)}};
  w.title = optionalString(env, a[0], "title");
  w.onScreen = boolOr(env, a[0], "onScreen", true);
  w.layer = static_cast<std::int64_t>(numberOr(env, a[0], "layer", 0));
  w.ownerName = optionalString(env, a[0], "ownerName");
  w.desktopElement = boolOr(env, a[0], "desktopElement", false);
  desktop().addWindow(w);
  return js::undefined(env);
}

napi_value removeWindow(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto number = js::integer(env, a[0]);
  if (!number) return js::typeError(env, "Expected (number)");
  desktop().removeWindow(static_cast<std::uint32_t>(*number));
  return js::undefined(env);
}

napi_value clearWindows(napi_env env, napi_callback_info) {
  desktop().clearWindows();
  return js::undefined(env);
}

napi_value addDisplay(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto id = js::typeOf(env, a[0]) == napi_object ? js::property(env, a[0], "id") : std::nullopt;
  if (!id) return js::typeError(env, "Expected ({id, ...})");
  platform::sim::DisplaySpec d;
  d.id = static_cast<platform::CGDirectDisplayID>(js::integer(env, *id).value_or(0));
  d.bounds = {{numberOr(env, a[0], "x", 0), numberOr(env, a[0], "y", 0)},
              {numberOr(env, a[0], "width", 0), numberOr(env, a[0], "height", 0)}};
  if (auto p = js::property(env, a[0], "pixelWidth")) {
    d.pixelWidth = static_cast<std::size_t>(js::integer(env, *p).value_or(0));
  }
  d.mirrors = static_cast<platform::CGDirectDisplayID>(numberOr(env, a[0], "mirrors", 0));
  desktop().addDisplay(d);
  return js::undefined(env);
}

napi_value calls(napi_env env, napi_callback_info) {
  auto records = desktop().calls();
  napi_value out;
  napi_create_array_with_length(env, records.size(), &out);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& c = records[i];
    napi_value o;
    napi_create_object(env, &o);
    js::set(env, o, "function", js::makeString(env, c.function));
    js::set(env, o, "element", js::makeNumber(env, static_cast<double>(c.element)));
    js::set(env, o, "pid", js::makeNumber(env, c.pid));
    js::set(env, o, "attribute", js::makeString(env, c.attribute));
    js::set(env, o, "timeout", js::makeNumber(env, c.timeout));
    js::set(env, o, "uptime", js::makeNumber(env, c.uptime));
    js::set(env, o, "mainThread", js::makeBoolean(env, c.mainThread));
    napi_set_element(env, out, static_cast<std::uint32_t>(i), o);
  }
  return out;
}

napi_value clearCalls(napi_env env, napi_callback_info) {
  desktop().clearCalls();
  return js::undefined(env);
}

napi_value pendingMainTasks(napi_env env, napi_callback_info) {
  return js::makeNumber(env, static_cast<double>(desktop().pendingMainTasks()));
}

napi_value mainQueueAttached(napi_env env, napi_callback_info) {
  return js::makeBoolean(env, platform::mainQueueAttached());
}

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // Scripting goes with serving the main queue: tests that drive the desktop
  // from JavaScript expect main-thread tasks to run.
  attachMainQueue(env);
  const napi_property_descriptor properties[] = {
#define PLATFORM_SIM_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      PLATFORM_SIM_FUNCTION(reset),
      PLATFORM_SIM_FUNCTION(setAccessibilityTrusted),
      PLATFORM_SIM_FUNCTION(setScreenRecordingAllowed),
      PLATFORM_SIM_FUNCTION(useVirtualClock),
      PLATFORM_SIM_FUNCTION(advanceClock),
      PLATFORM_SIM_FUNCTION(uptime),
      PLATFORM_SIM_FUNCTION(addApplication),
      PLATFORM_SIM_FUNCTION(terminateApplication),
      PLATFORM_SIM_FUNCTION(setHidden),
      PLATFORM_SIM_FUNCTION(systemWideElement),
      PLATFORM_SIM_FUNCTION(applicationElement),
      PLATFORM_SIM_FUNCTION(addElement),
      PLATFORM_SIM_FUNCTION(setAttribute),
      PLATFORM_SIM_FUNCTION(setAttributeError),
      PLATFORM_SIM_FUNCTION(setActions),
      PLATFORM_SIM_FUNCTION(setDelay),
      PLATFORM_SIM_FUNCTION(setElementError),
      PLATFORM_SIM_FUNCTION(addWindow),
      PLATFORM_SIM_FUNCTION(removeWindow),
      PLATFORM_SIM_FUNCTION(clearWindows),
      PLATFORM_SIM_FUNCTION(addDisplay),
      PLATFORM_SIM_FUNCTION(calls),
      PLATFORM_SIM_FUNCTION(clearCalls),
      PLATFORM_SIM_FUNCTION(pendingMainTasks),
      PLATFORM_SIM_FUNCTION(mainQueueAttached),
#undef PLATFORM_SIM_FUNCTION
  };
  napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties);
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
