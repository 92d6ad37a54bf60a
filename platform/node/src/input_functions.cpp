#include "input_functions.hpp"

#include <charconv>
#include <string>
#include <utility>

#include "event_values.hpp"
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
using platform::sim::EventCreation;

Desktop& desktop() { return platform::sim::shared(); }

// A whole number given as a Number or a BigInt.
std::optional<std::int64_t> wholeNumber(napi_env env, napi_value v) {
  if (typeOf(env, v) == napi_bigint) return readBigInt64(env, v);
  return readInt64(env, v);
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
  setProperty(env, o, "route", makeString(env, routeName(p.route)));
  setProperty(env, o, "tap", makeNumber(env, p.tap));
  setProperty(env, o, "pid", makeNumber(env, p.pid));
  setProperty(env, o, "mainThread", makeBoolean(env, p.mainThread));
  return o;
}

napi_value postedEvents(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().events().posted(),
                 [&](const platform::sim::PostedEvent& p) { return postedEvent(env, p); });
}

napi_value clearPostedEvents(napi_env env, napi_callback_info) {
  desktop().events().clearPosted();
  return undefined(env);
}

napi_value setEventSourceCreationFails(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info,
                       [](bool fails) { desktop().events().setCreationFails(EventCreation::Source, fails); });
}

napi_value setKeyboardEventCreationFails(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto keyDown = readBoolean(env, a[0]);
  auto fails = readBoolean(env, a[1]);
  if (!keyDown || !fails) return throwTypeError(env, "Expected (keyDown, fails)");
  desktop().events().setCreationFails(*keyDown ? EventCreation::KeyDown : EventCreation::KeyUp, *fails);
  return undefined(env);
}

// setEventCreationFails("event" | "mouse" | "scrollWheel", fails).
napi_value setEventCreationFails(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto kind = readString(env, a[0]);
  auto fails = readBoolean(env, a[1]);
  const char* usage = "Expected (\"event\" | \"mouse\" | \"scrollWheel\", fails)";
  if (!kind || !fails) return throwTypeError(env, usage);
  EventCreation creation;
  if (*kind == "event") {
    creation = EventCreation::Event;
  } else if (*kind == "mouse") {
    creation = EventCreation::Mouse;
  } else if (*kind == "scrollWheel") {
    creation = EventCreation::ScrollWheel;
  } else {
    return throwTypeError(env, usage);
  }
  desktop().events().setCreationFails(creation, *fails);
  return undefined(env);
}

napi_value setSecureEventInput(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool on) { desktop().events().setSecureEventInput(on); });
}

napi_value setPointerLocation(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto x = readNumber(env, a[0]);
  auto y = readNumber(env, a[1]);
  if (!x || !y) return throwTypeError(env, "Expected (x, y)");
  desktop().events().setPointerLocation({*x, *y});
  return undefined(env);
}

// userInput({type, subtype, flags, timestamp, fields: {number: value}, toThisApplication}):
// the user's own input reaches the session.
napi_value userInput(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  const char* usage = "Expected ({type, subtype?, flags?, timestamp?, fields?, toThisApplication?})";
  if (typeOf(env, a[0]) != napi_object) return throwTypeError(env, usage);
  platform::sim::UserEvent event;
  auto type = readProperty(env, a[0], "type");
  if (!type || !readInt64(env, *type)) return throwTypeError(env, usage);
  event.type = static_cast<std::uint32_t>(*readInt64(env, *type));
  if (auto subtype = readProperty(env, a[0], "subtype")) {
    event.subtype = static_cast<std::int16_t>(readInt64(env, *subtype).value_or(0));
  }
  if (auto flags = readProperty(env, a[0], "flags")) {
    auto value = wholeNumber(env, *flags);
    if (!value) return throwTypeError(env, usage);
    event.flags = static_cast<CGEventFlags>(*value);
  }
  if (auto timestamp = readProperty(env, a[0], "timestamp")) event.timestamp = readNumber(env, *timestamp);
  if (auto fields = readProperty(env, a[0], "fields")) {
    napi_value keys;
    if (napi_get_property_names(env, *fields, &keys) != napi_ok) return throwTypeError(env, usage);
    for (napi_value key : readArray(env, keys).value_or(std::vector<napi_value>{})) {
      auto name = readString(env, key);
      napi_value value;
      napi_get_property(env, *fields, key, &value);
      auto number = wholeNumber(env, value);
      CGEventField field = 0;
      if (!name || !number) return throwTypeError(env, usage);
      auto [end, ec] = std::from_chars(name->data(), name->data() + name->size(), field);
      if (ec != std::errc{} || end != name->data() + name->size()) return throwTypeError(env, usage);
      event.fields[field] = *number;
    }
  }
  if (auto here = readProperty(env, a[0], "toThisApplication")) {
    event.toThisApplication = readBoolean(env, *here).value_or(false);
  }
  desktop().events().userInput(event);
  return undefined(env);
}

napi_value setMonitorInstallationFails(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto local = readBoolean(env, a[0]);
  auto fails = readBoolean(env, a[1]);
  if (!local || !fails) return throwTypeError(env, "Expected (local, fails)");
  desktop().eventMonitors().setInstallationFails(*local, *fails);
  return undefined(env);
}

napi_value eventMonitors(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().eventMonitors().monitors(), [&](const platform::sim::MonitorInfo& m) {
    napi_value o = makeObject(env);
    setProperty(env, o, "local", makeBoolean(env, m.local));
    setProperty(env, o, "mask", makeBigUint(env, m.mask));
    return o;
  });
}

napi_value runLoopTimers(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().mainRunLoop().timers(), [&](const platform::sim::TimerInfo& t) {
    napi_value o = makeObject(env);
    setProperty(env, o, "interval", makeNumber(env, t.interval));
    setProperty(env, o, "fired", makeNumber(env, static_cast<double>(t.fired)));
    return o;
  });
}

napi_value setLibraryAvailable(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto path = readString(env, a[0]);
  auto available = readBoolean(env, a[1]);
  if (!path || !available) return throwTypeError(env, "Expected (path, available)");
  desktop().dynamicLoader().setLibraryAvailable(*path, *available);
  return undefined(env);
}

napi_value setSymbolAvailable(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto name = readString(env, a[0]);
  auto available = readBoolean(env, a[1]);
  if (!name || !available) return throwTypeError(env, "Expected (name, available)");
  desktop().dynamicLoader().setSymbolAvailable(*name, *available);
  return undefined(env);
}

napi_value symbolLookups(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().dynamicLoader().lookups(), [&](const platform::sim::SymbolLookup& l) {
    napi_value o = makeObject(env);
    setProperty(env, o, "function", makeString(env, l.function));
    setProperty(env, o, "name", makeString(env, l.name));
    setProperty(env, o, "found", makeBoolean(env, l.found));
    return o;
  });
}

napi_value setDirectory(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto path = readString(env, a[0]);
  auto items = readArray(env, a[1]);
  const char* usage = "Expected (path, [names])";
  if (!path || !items) return throwTypeError(env, usage);
  std::vector<std::string> names;
  for (napi_value item : *items) {
    auto name = readString(env, item);
    if (!name) return throwTypeError(env, usage);
    names.push_back(*name);
  }
  desktop().fileManager().setDirectory(*path, std::move(names));
  return undefined(env);
}

}  // namespace

bool defineInputFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("postedEvents", postedEvents),
      method("clearPostedEvents", clearPostedEvents),
      method("setEventSourceCreationFails", setEventSourceCreationFails),
      method("setKeyboardEventCreationFails", setKeyboardEventCreationFails),
      method("setEventCreationFails", setEventCreationFails),
      method("setSecureEventInput", setSecureEventInput),
      method("setPointerLocation", setPointerLocation),
      method("userInput", userInput),
      method("setMonitorInstallationFails", setMonitorInstallationFails),
      method("eventMonitors", eventMonitors),
      method("runLoopTimers", runLoopTimers),
      method("setLibraryAvailable", setLibraryAvailable),
      method("setSymbolAvailable", setSymbolAvailable),
      method("symbolLookups", symbolLookups),
      method("setDirectory", setDirectory),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
