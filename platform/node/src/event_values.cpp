#include "event_values.hpp"

#include <string>

#include "platform/node/builders.hpp"
#include "platform/sim/pasteboard.hpp"

namespace platform::node {

namespace {

napi_value point(napi_env env, Point p) {
  napi_value o = makeObject(env);
  setProperty(env, o, "x", makeNumber(env, p.x));
  setProperty(env, o, "y", makeNumber(env, p.y));
  return o;
}

}  // namespace

napi_value eventObject(napi_env env, const sim::EventRecord& e) {
  napi_value o = makeObject(env);
  setProperty(env, o, "type", makeNumber(env, static_cast<double>(e.type)));
  setProperty(env, o, "subtype", makeNumber(env, e.subtype));
  setProperty(env, o, "flags", makeNumber(env, static_cast<double>(e.flags)));
  setProperty(env, o, "keyCode", makeNumber(env, static_cast<double>(e.field(kCGKeyboardEventKeycode))));
  setProperty(env, o, "sourceStateID", makeNumber(env, static_cast<double>(e.field(kCGEventSourceStateID))));
  setProperty(env, o, "sourceUserData", makeBigInt(env, e.field(kCGEventSourceUserData)));
  setProperty(env, o, "location", point(env, e.location));
  setProperty(env, o, "windowLocation", e.windowLocation ? point(env, *e.windowLocation) : makeNull(env));
  setProperty(env, o, "text", makeString(env, sim::utf8FromUtf16(e.unicodeString)));
  setProperty(env, o, "timestamp", makeNumber(env, static_cast<double>(e.timestamp) / 1e9));
  napi_value fields = makeObject(env);
  for (const auto& [field, value] : e.fields) {
    setProperty(env, fields, std::to_string(field).c_str(), makeBigInt(env, value));
  }
  setProperty(env, o, "fields", fields);
  return o;
}

}  // namespace platform::node
