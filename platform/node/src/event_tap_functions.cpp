#include "event_tap_functions.hpp"

#include "event_values.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

// Long enough for any tap thread to catch up; only a guard against a hang.
constexpr double kSettleSeconds = 30;

sim::SimEventTaps& eventTaps() { return sim::shared().eventTaps(); }

// eventTaps(): [{location, placement: "head" | "tail", listenOnly, mask, enabled, hasRunLoopSource, pending}].
napi_value eventTapList(napi_env env, napi_callback_info) {
  return arrayOf(env, eventTaps().taps(), [&](const sim::EventTapInfo& tap) {
    napi_value o = makeObject(env);
    setProperty(env, o, "location", makeNumber(env, tap.location));
    setProperty(env, o, "placement",
                makeString(env, tap.placement == CGEventTapPlacement::HeadInsert ? "head" : "tail"));
    setProperty(env, o, "listenOnly", makeBoolean(env, tap.options == CGEventTapOptions::ListenOnly));
    setProperty(env, o, "mask", makeNumber(env, static_cast<double>(tap.mask)));
    setProperty(env, o, "enabled", makeBoolean(env, tap.enabled));
    setProperty(env, o, "hasRunLoopSource", makeBoolean(env, tap.hasRunLoopSource));
    setProperty(env, o, "pending", makeNumber(env, static_cast<double>(tap.pending)));
    return o;
  });
}

// disableEventTaps("timeout" | "userInput").
napi_value disableEventTaps(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto reason = readString(env, a[0]);
  if (!reason || (*reason != "timeout" && *reason != "userInput")) {
    return throwTypeError(env, "Expected (\"timeout\" | \"userInput\")");
  }
  eventTaps().disableBySystem(*reason == "timeout" ? kCGEventTapDisabledByTimeout : kCGEventTapDisabledByUserInput);
  return undefined(env);
}

// settleEventTaps(): true once every tap has dealt with what it was handed.
napi_value settleEventTaps(napi_env env, napi_callback_info) {
  return makeBoolean(env, eventTaps().waitUntilIdle(kSettleSeconds));
}

// streamEvents(): the events that reached the session, each with
// postedByTap (put back by a tap) and toThisApplication (true, false, null).
napi_value streamEvents(napi_env env, napi_callback_info) {
  return arrayOf(env, sim::shared().events().streamEvents(), [&](const sim::StreamEvent& e) {
    napi_value o = eventObject(env, e.event);
    setProperty(env, o, "postedByTap", makeBoolean(env, e.postedByTap));
    setProperty(env, o, "toThisApplication",
                e.toThisApplication ? makeBoolean(env, *e.toThisApplication) : makeNull(env));
    return o;
  });
}

napi_value clearStreamEvents(napi_env env, napi_callback_info) {
  sim::shared().events().clearStreamEvents();
  return undefined(env);
}

}  // namespace

bool defineEventTapFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("eventTaps", eventTapList),
      method("disableEventTaps", disableEventTaps),
      method("settleEventTaps", settleEventTaps),
      method("streamEvents", streamEvents),
      method("clearStreamEvents", clearStreamEvents),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
