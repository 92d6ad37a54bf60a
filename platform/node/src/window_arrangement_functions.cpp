#include "window_arrangement_functions.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attribute_values.hpp"
#include "flag_setters.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;
using platform::sim::ElementId;

Desktop& desktop() { return platform::sim::shared(); }

std::optional<Rect> rect(napi_env env, napi_value object, const char* name) {
  auto p = readProperty(env, object, name);
  auto n = p ? numbers(env, *p, 4) : std::nullopt;
  if (!n) return std::nullopt;
  return Rect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}};
}

// addScreen({frame: [x, y, w, h], visibleFrame: [x, y, w, h]}), in screen
// coordinates (origin at the bottom left of the primary screen); the first
// screen added is the primary one.
napi_value addScreen(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  const char* usage = "Expected ({frame: [x, y, w, h], visibleFrame: [x, y, w, h]})";
  if (typeOf(env, a[0]) != napi_object) return throwTypeError(env, usage);
  auto frame = rect(env, a[0], "frame");
  auto visible = rect(env, a[0], "visibleFrame");
  if (!frame || !visible) return throwTypeError(env, usage);
  desktop().addScreen(Screen{*frame, *visible});
  return undefined(env);
}

// linkWindow(element, windowNumber, boundsLag = 0): position and size written
// to the element reach the window-server window `boundsLag` seconds of
// uptime later (never when Infinity).
napi_value linkWindow(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto element = readInt64(env, a[0]);
  auto number = readInt64(env, a[1]);
  std::optional<double> lag = isNullish(env, a[2]) ? std::optional<double>(0.0) : readNumber(env, a[2]);
  if (!element || !number || !lag) return throwTypeError(env, "Expected (element, windowNumber, boundsLag?)");
  desktop().linkWindow(static_cast<ElementId>(*element), static_cast<std::uint32_t>(*number), *lag);
  return undefined(env);
}

napi_value windowOrder(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().windowOrder(),
                 [&](std::uint32_t number) { return makeNumber(env, static_cast<double>(number)); });
}

// setActionAnswers(element, action, [codes]): the next performs answer these.
napi_value setActionAnswers(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto element = readInt64(env, a[0]);
  auto action = readString(env, a[1]);
  auto answers = errorCodes(env, a[2]);
  if (!element || !action || !answers) return throwTypeError(env, "Expected (element, action, [codes])");
  desktop().setActionAnswers(static_cast<ElementId>(*element), *action, std::move(*answers));
  return undefined(env);
}

napi_value performedActions(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().performedActions(), [&](const platform::sim::PerformedAction& p) {
    napi_value o = makeObject(env);
    setProperty(env, o, "element", makeNumber(env, static_cast<double>(p.element)));
    setProperty(env, o, "pid", makeNumber(env, p.pid));
    setProperty(env, o, "action", makeString(env, p.action));
    setProperty(env, o, "result", makeNumber(env, code(p.result)));
    setProperty(env, o, "timeout", makeNumber(env, p.timeout));
    setProperty(env, o, "mainThread", makeBoolean(env, p.mainThread));
    return o;
  });
}

napi_value clearPerformedActions(napi_env env, napi_callback_info) {
  desktop().clearPerformedActions();
  return undefined(env);
}

// setActivationRefused(pid, refused): the application answers activation
// with false and stays where it is.
napi_value setActivationRefused(napi_env env, napi_callback_info info) {
  return numberedBooleanSetter(env, info, "Expected (pid, boolean)", [](std::int64_t pid, bool refused) {
    desktop().setActivationRefused(static_cast<pid_t>(pid), refused);
  });
}

}  // namespace

bool defineWindowArrangementFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("addScreen", addScreen),
      method("linkWindow", linkWindow),
      method("windowOrder", windowOrder),
      method("setActionAnswers", setActionAnswers),
      method("performedActions", performedActions),
      method("clearPerformedActions", clearPerformedActions),
      method("setActivationRefused", setActivationRefused),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
