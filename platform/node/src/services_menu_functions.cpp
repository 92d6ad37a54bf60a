#include "services_menu_functions.hpp"

#include <string>

#include "napi_values.hpp"
#include "pasteboard_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

sim::SimApplication& application() { return sim::shared().application(); }

napi_value setSharedApplicationExists(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto exists = js::boolean(env, a[0]);
  if (!exists) return js::typeError(env, "Expected (boolean)");
  application().setSharedApplicationExists(*exists);
  return js::undefined(env);
}

napi_value hasServicesProvider(napi_env env, napi_callback_info) {
  return js::makeBoolean(env, application().hasServicesProvider());
}

napi_value dynamicServicesUpdates(napi_env env, napi_callback_info) {
  return js::makeNumber(env, application().dynamicServicesUpdates());
}

// performService("sendText" | "sendFiles", items, {userData, errorSlot}):
// the message the system sends when the user picks a Services entry, with a
// pasteboard of the items (as pasteboardWrite takes them). Gives
// {delivered, error}: whether a provider answered, and the error text it
// stored or null. With errorSlot false the provider gets no place for one.
napi_value performService(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  const char* usage = "Expected (message, [{type: data}, ...], {userData, errorSlot}?)";
  auto message = js::string(env, a[0]);
  auto items = pasteboardItemsFrom(env, a[1]);
  if (!message || !items) return js::typeError(env, usage);
  std::string userData;
  bool errorSlot = true;
  if (!js::isNullish(env, a[2])) {
    if (js::typeOf(env, a[2]) != napi_object) return js::typeError(env, usage);
    if (auto u = js::property(env, a[2], "userData")) userData = js::string(env, *u).value_or("");
    if (auto e = js::property(env, a[2], "errorSlot")) errorSlot = js::boolean(env, *e).value_or(true);
  }
  auto answer = application().performService(*message, *items, userData, errorSlot);
  napi_value out;
  napi_value error;
  napi_create_object(env, &out);
  if (answer.error) {
    error = js::makeString(env, *answer.error);
  } else {
    napi_get_null(env, &error);
  }
  js::set(env, out, "delivered", js::makeBoolean(env, answer.delivered));
  js::set(env, out, "error", error);
  return out;
}

}  // namespace

bool defineServicesMenuFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
#define SERVICES_MENU_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      SERVICES_MENU_FUNCTION(setSharedApplicationExists),
      SERVICES_MENU_FUNCTION(hasServicesProvider),
      SERVICES_MENU_FUNCTION(dynamicServicesUpdates),
      SERVICES_MENU_FUNCTION(performService),
#undef SERVICES_MENU_FUNCTION
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
