#include "event_tap_functions.hpp"

#include "event_values.hpp"
#include "napi_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

// Long enough for any tap thread to catch up; only a guard against a hang.
constexpr double kSettleSeconds = 30;

sim::SimEventTaps& eventTaps() { return sim::shared().eventTaps(); }

// eventTaps(): [{location, placement: "head" | "tail", listenOnly, mask, enabled, hasRunLoopSource, pending}].
napi_value eventTapList(napi_env env, napi_callback_info) {
  return js::arrayOf(env, eventTaps().taps(), [&](const sim::EventTapInfo& tap) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "location", js::makeNumber(env, tap.location));
    js::set(env, o, "placement",
            js::makeString(env, tap.placement == CGEventTapPlacement::HeadInsert ? "head" : "tail"));
    js::set(env, o, "listenOnly", js::makeBoolean(env, tap.options == CGEventTapOptions::ListenOnly));
    js::set(env, o, "mask", js::makeNumber(env, static_cast<double>(tap.mask)));
    js::set(env, o, "enabled", js::makeBoolean(env, tap.enabled));
    js::set(env, o, "hasRunLoopSource", js::makeBoolean(env, tap.hasRunLoopSource));
    js::set(env, o, "pending", js::makeNumber(env, static_cast<double>(tap.pending)));
    return o;
  });
}

// disableEventTaps("timeout" | "userInput").
napi_value disableEventTaps(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto reason = js::string(env, a[0]);
  if (!reason || (*reason != "timeout" && *reason != "userInput")) {
    return js::typeError(env, "Expected (\"timeout\" | \"userInput\")");
  }
  eventTaps().disableBySystem(*reason == "timeout" ? kCGEventTapDisabledByTimeout : kCGEventTapDisabledByUserInput);
  return js::undefined(env);
}

// settleEventTaps(): true once every tap has dealt with what it was handed.
napi_value settleEventTaps(napi_env env, napi_callback_info) {
  return js::makeBoolean(env, eventTaps().waitUntilIdle(kSettleSeconds));
}

// streamEvents(): the events that reached the session, each with
// postedByTap (put back by a tap) and toThisApplication (true, false, null).
napi_value streamEvents(napi_env env, napi_callback_info) {
  return js::arrayOf(env, sim::shared().events().streamEvents(), [&](const sim::StreamEvent& e) {
    napi_value o = eventObject(env, e.event);
    js::set(env, o, "postedByTap", js::makeBoolean(env, e.postedByTap));
    js::set(env, o, "toThisApplication",
            e.toThisApplication ? js::makeBoolean(env, *e.toThisApplication) : js::makeNull(env));
    return o;
  });
}

napi_value clearStreamEvents(napi_env env, napi_callback_info) {
  sim::shared().events().clearStreamEvents();
  return js::undefined(env);
}

}  // namespace

bool defineEventTapFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      {"eventTaps", nullptr, eventTapList, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"disableEventTaps", nullptr, disableEventTaps, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"settleEventTaps", nullptr, settleEventTaps, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"streamEvents", nullptr, streamEvents, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
      {"clearStreamEvents", nullptr, clearStreamEvents, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
