#include "window_arrangement_functions.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attribute_values.hpp"
#include "napi_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;
using platform::sim::ElementId;

Desktop& desktop() { return platform::sim::shared(); }

std::optional<Rect> rect(napi_env env, napi_value object, const char* name) {
  auto p = js::property(env, object, name);
  auto n = p ? numbers(env, *p, 4) : std::nullopt;
  if (!n) return std::nullopt;
  return Rect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}};
}

// addScreen({frame: [x, y, w, h], visibleFrame: [x, y, w, h]}), in screen
// coordinates (origin at the bottom left of the primary screen); the first
// screen added is the primary one.
napi_value addScreen(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  const char* usage = "Expected ({frame: [x, y, w, h], visibleFrame: [x, y, w, h]})";
  if (js::typeOf(env, a[0]) != napi_object) return js::typeError(env, usage);
  auto frame = rect(env, a[0], "frame");
  auto visible = rect(env, a[0], "visibleFrame");
  if (!frame || !visible) return js::typeError(env, usage);
  desktop().addScreen(Screen{*frame, *visible});
  return js::undefined(env);
}

// linkWindow(element, windowNumber, boundsLag = 0): position and size written
// to the element reach the window-server window `boundsLag` seconds of
// uptime later (never when Infinity).
napi_value linkWindow(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  auto element = js::integer(env, a[0]);
  auto number = js::integer(env, a[1]);
  std::optional<double> lag = js::isNullish(env, a[2]) ? std::optional<double>(0.0) : js::number(env, a[2]);
  if (!element || !number || !lag) return js::typeError(env, "Expected (element, windowNumber, boundsLag?)");
  desktop().linkWindow(static_cast<ElementId>(*element), static_cast<std::uint32_t>(*number), *lag);
  return js::undefined(env);
}

napi_value windowOrder(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().windowOrder(),
                     [&](std::uint32_t number) { return js::makeNumber(env, static_cast<double>(number)); });
}

// setActionAnswers(element, action, [codes]): the next performs answer these.
napi_value setActionAnswers(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  auto element = js::integer(env, a[0]);
  auto action = js::string(env, a[1]);
  auto answers = errorCodes(env, a[2]);
  if (!element || !action || !answers) return js::typeError(env, "Expected (element, action, [codes])");
  desktop().setActionAnswers(static_cast<ElementId>(*element), *action, std::move(*answers));
  return js::undefined(env);
}

napi_value performedActions(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().performedActions(), [&](const platform::sim::PerformedAction& p) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "element", js::makeNumber(env, static_cast<double>(p.element)));
    js::set(env, o, "pid", js::makeNumber(env, p.pid));
    js::set(env, o, "action", js::makeString(env, p.action));
    js::set(env, o, "result", js::makeNumber(env, code(p.result)));
    js::set(env, o, "timeout", js::makeNumber(env, p.timeout));
    js::set(env, o, "mainThread", js::makeBoolean(env, p.mainThread));
    return o;
  });
}

napi_value clearPerformedActions(napi_env env, napi_callback_info) {
  desktop().clearPerformedActions();
  return js::undefined(env);
}

// setActivationRefused(pid, refused): the application answers activation
// with false and stays where it is.
napi_value setActivationRefused(napi_env env, napi_callback_info info) {
  return js::numberedBooleanSetter(env, info, "Expected (pid, boolean)", [](std::int64_t pid, bool refused) {
    desktop().setActivationRefused(static_cast<pid_t>(pid), refused);
  });
}

}  // namespace

bool defineWindowArrangementFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
#define ARRANGEMENT_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      ARRANGEMENT_FUNCTION(addScreen),
      ARRANGEMENT_FUNCTION(linkWindow),
      ARRANGEMENT_FUNCTION(windowOrder),
      ARRANGEMENT_FUNCTION(setActionAnswers),
      ARRANGEMENT_FUNCTION(performedActions),
      ARRANGEMENT_FUNCTION(clearPerformedActions),
      ARRANGEMENT_FUNCTION(setActivationRefused),
#undef ARRANGEMENT_FUNCTION
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
