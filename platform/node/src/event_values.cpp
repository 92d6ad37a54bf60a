#include "event_values.hpp"

#include <string>

#include "napi_values.hpp"
#include "platform/sim/pasteboard.hpp"

namespace platform::node {

namespace {

napi_value point(napi_env env, Point p) {
  napi_value o = js::makeObject(env);
  js::set(env, o, "x", js::makeNumber(env, p.x));
  js::set(env, o, "y", js::makeNumber(env, p.y));
  return o;
}

}  // namespace

napi_value eventObject(napi_env env, const sim::EventRecord& e) {
  napi_value o = js::makeObject(env);
  js::set(env, o, "type", js::makeNumber(env, static_cast<double>(e.type)));
  js::set(env, o, "subtype", js::makeNumber(env, e.subtype));
  js::set(env, o, "flags", js::makeNumber(env, static_cast<double>(e.flags)));
  js::set(env, o, "keyCode", js::makeNumber(env, static_cast<double>(e.field(kCGKeyboardEventKeycode))));
  js::set(env, o, "sourceStateID", js::makeNumber(env, static_cast<double>(e.field(kCGEventSourceStateID))));
  js::set(env, o, "sourceUserData", js::makeBigInt(env, e.field(kCGEventSourceUserData)));
  js::set(env, o, "location", point(env, e.location));
  js::set(env, o, "windowLocation", e.windowLocation ? point(env, *e.windowLocation) : js::makeNull(env));
  js::set(env, o, "text", js::makeString(env, sim::utf8FromUtf16(e.unicodeString)));
  js::set(env, o, "timestamp", js::makeNumber(env, static_cast<double>(e.timestamp) / 1e9));
  napi_value fields = js::makeObject(env);
  for (const auto& [field, value] : e.fields) {
    js::set(env, fields, std::to_string(field).c_str(), js::makeBigInt(env, value));
  }
  js::set(env, o, "fields", fields);
  return o;
}

}  // namespace platform::node
