#include "input_functions.hpp"

#include <charconv>
#include <string>
#include <utility>

#include "event_values.hpp"
#include "napi_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;
using platform::sim::EventCreation;

Desktop& desktop() { return platform::sim::shared(); }

// A whole number given as a Number or a BigInt.
std::optional<std::int64_t> wholeNumber(napi_env env, napi_value v) {
  if (js::typeOf(env, v) == napi_bigint) {
    std::int64_t i = 0;
    bool lossless = false;
    if (napi_get_value_bigint_int64(env, v, &i, &lossless) != napi_ok || !lossless) return std::nullopt;
    return i;
  }
  return js::integer(env, v);
}

const char* routeName(platform::sim::PostRoute route) {
  switch (route) {
    case platform::sim::PostRoute::Tap:
      return "tap";
    case platform::sim::PostRoute::Pid:
      return "pid";
    case platform::sim::PostRoute::SkyLightPid:
      return "skyLight";
  }
  return "";
}

// A posted event: the event, its route and the posting thread.
napi_value postedEvent(napi_env env, const platform::sim::PostedEvent& p) {
  napi_value o = eventObject(env, p.event);
  js::set(env, o, "route", js::makeString(env, routeName(p.route)));
  js::set(env, o, "tap", js::makeNumber(env, p.tap));
  js::set(env, o, "pid", js::makeNumber(env, p.pid));
  js::set(env, o, "mainThread", js::makeBoolean(env, p.mainThread));
  return o;
}

napi_value postedEvents(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().events().posted(),
                     [&](const platform::sim::PostedEvent& p) { return postedEvent(env, p); });
}

napi_value clearPostedEvents(napi_env env, napi_callback_info) {
  desktop().events().clearPosted();
  return js::undefined(env);
}

napi_value setEventSourceCreationFails(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto fails = js::boolean(env, a[0]);
  if (!fails) return js::typeError(env, "Expected (boolean)");
  desktop().events().setCreationFails(EventCreation::Source, *fails);
  return js::undefined(env);
}

napi_value setKeyboardEventCreationFails(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto keyDown = js::boolean(env, a[0]);
  auto fails = js::boolean(env, a[1]);
  if (!keyDown || !fails) return js::typeError(env, "Expected (keyDown, fails)");
  desktop().events().setCreationFails(*keyDown ? EventCreation::KeyDown : EventCreation::KeyUp, *fails);
  return js::undefined(env);
}

// setEventCreationFails("event" | "mouse" | "scrollWheel", fails).
napi_value setEventCreationFails(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto kind = js::string(env, a[0]);
  auto fails = js::boolean(env, a[1]);
  const char* usage = "Expected (\"event\" | \"mouse\" | \"scrollWheel\", fails)";
  if (!kind || !fails) return js::typeError(env, usage);
  EventCreation creation;
  if (*kind == "event") {
    creation = EventCreation::Event;
  } else if (*kind == "mouse") {
    creation = EventCreation::Mouse;
  } else if (*kind == "scrollWheel") {
    creation = EventCreation::ScrollWheel;
  } else {
    return js::typeError(env, usage);
  }
  desktop().events().setCreationFails(creation, *fails);
  return js::undefined(env);
}

napi_value setSecureEventInput(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto on = js::boolean(env, a[0]);
  if (!on) return js::typeError(env, "Expected (boolean)");
  desktop().events().setSecureEventInput(*on);
  return js::undefined(env);
}

napi_value setPointerLocation(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto x = js::number(env, a[0]);
  auto y = js::number(env, a[1]);
  if (!x || !y) return js::typeError(env, "Expected (x, y)");
  desktop().events().setPointerLocation({*x, *y});
  return js::undefined(env);
}

// userInput({type, subtype, flags, timestamp, fields: {number: value}, toThisApplication}):
// the user's own input reaches the session.
napi_value userInput(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  const char* usage = "Expected ({type, subtype?, flags?, timestamp?, fields?, toThisApplication?})";
  if (js::typeOf(env, a[0]) != napi_object) return js::typeError(env, usage);
  platform::sim::UserEvent event;
  auto type = js::property(env, a[0], "type");
  if (!type || !js::integer(env, *type)) return js::typeError(env, usage);
  event.type = static_cast<std::uint32_t>(*js::integer(env, *type));
  if (auto subtype = js::property(env, a[0], "subtype")) {
    event.subtype = static_cast<std::int16_t>(js::integer(env, *subtype).value_or(0));
  }
  if (auto flags = js::property(env, a[0], "flags")) {
    auto value = wholeNumber(env, *flags);
    if (!value) return js::typeError(env, usage);
    event.flags = static_cast<CGEventFlags>(*value);
  }
  if (auto timestamp = js::property(env, a[0], "timestamp")) event.timestamp = js::number(env, *timestamp);
  if (auto fields = js::property(env, a[0], "fields")) {
    napi_value keys;
    if (napi_get_property_names(env, *fields, &keys) != napi_ok) return js::typeError(env, usage);
    for (napi_value key : js::array(env, keys).value_or(std::vector<napi_value>{})) {
      auto name = js::string(env, key);
      napi_value value;
      napi_get_property(env, *fields, key, &value);
      auto number = wholeNumber(env, value);
      CGEventField field = 0;
      if (!name || !number) return js::typeError(env, usage);
      auto [end, ec] = std::from_chars(name->data(), name->data() + name->size(), field);
      if (ec != std::errc{} || end != name->data() + name->size()) return js::typeError(env, usage);
      event.fields[field] = *number;
    }
  }
  if (auto here = js::property(env, a[0], "toThisApplication")) {
    event.toThisApplication = js::boolean(env, *here).value_or(false);
  }
  desktop().events().userInput(event);
  return js::undefined(env);
}

napi_value setMonitorInstallationFails(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto local = js::boolean(env, a[0]);
  auto fails = js::boolean(env, a[1]);
  if (!local || !fails) return js::typeError(env, "Expected (local, fails)");
  desktop().eventMonitors().setInstallationFails(*local, *fails);
  return js::undefined(env);
}

napi_value eventMonitors(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().eventMonitors().monitors(), [&](const platform::sim::MonitorInfo& m) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "local", js::makeBoolean(env, m.local));
    napi_value mask;
    napi_create_bigint_uint64(env, m.mask, &mask);
    js::set(env, o, "mask", mask);
    return o;
  });
}

napi_value runLoopTimers(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().mainRunLoop().timers(), [&](const platform::sim::TimerInfo& t) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "interval", js::makeNumber(env, t.interval));
    js::set(env, o, "fired", js::makeNumber(env, static_cast<double>(t.fired)));
    return o;
  });
}

napi_value setLibraryAvailable(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto path = js::string(env, a[0]);
  auto available = js::boolean(env, a[1]);
  if (!path || !available) return js::typeError(env, "Expected (path, available)");
  desktop().dynamicLoader().setLibraryAvailable(*path, *available);
  return js::undefined(env);
}

napi_value setSymbolAvailable(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto name = js::string(env, a[0]);
  auto available = js::boolean(env, a[1]);
  if (!name || !available) return js::typeError(env, "Expected (name, available)");
  desktop().dynamicLoader().setSymbolAvailable(*name, *available);
  return js::undefined(env);
}

napi_value symbolLookups(napi_env env, napi_callback_info) {
  return js::arrayOf(env, desktop().dynamicLoader().lookups(), [&](const platform::sim::SymbolLookup& l) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "function", js::makeString(env, l.function));
    js::set(env, o, "name", js::makeString(env, l.name));
    js::set(env, o, "found", js::makeBoolean(env, l.found));
    return o;
  });
}

napi_value setDirectory(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto path = js::string(env, a[0]);
  auto items = js::array(env, a[1]);
  const char* usage = "Expected (path, [names])";
  if (!path || !items) return js::typeError(env, usage);
  std::vector<std::string> names;
  for (napi_value item : *items) {
    auto name = js::string(env, item);
    if (!name) return js::typeError(env, usage);
    names.push_back(*name);
  }
  desktop().fileManager().setDirectory(*path, std::move(names));
  return js::undefined(env);
}

}  // namespace

bool defineInputFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
#define INPUT_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      INPUT_FUNCTION(postedEvents),
      INPUT_FUNCTION(clearPostedEvents),
      INPUT_FUNCTION(setEventSourceCreationFails),
      INPUT_FUNCTION(setKeyboardEventCreationFails),
      INPUT_FUNCTION(setEventCreationFails),
      INPUT_FUNCTION(setSecureEventInput),
      INPUT_FUNCTION(setPointerLocation),
      INPUT_FUNCTION(userInput),
      INPUT_FUNCTION(setMonitorInstallationFails),
      INPUT_FUNCTION(eventMonitors),
      INPUT_FUNCTION(runLoopTimers),
      INPUT_FUNCTION(setLibraryAvailable),
      INPUT_FUNCTION(setSymbolAvailable),
      INPUT_FUNCTION(symbolLookups),
      INPUT_FUNCTION(setDirectory),
#undef INPUT_FUNCTION
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
