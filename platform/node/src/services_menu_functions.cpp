#include "services_menu_functions.hpp"

#include <string>

#include "flag_setters.hpp"
#include "pasteboard_values.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

sim::SimApplication& application() { return sim::shared().application(); }

napi_value setSharedApplicationExists(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool exists) { application().setSharedApplicationExists(exists); });
}

napi_value hasServicesProvider(napi_env env, napi_callback_info) {
  return makeBoolean(env, application().hasServicesProvider());
}

napi_value dynamicServicesUpdates(napi_env env, napi_callback_info) {
  return makeNumber(env, application().dynamicServicesUpdates());
}

// performService("sendText" | "sendFiles", items, {userData, errorSlot}):
// the message the system sends when the user picks a Services entry, with a
// pasteboard of the items (as pasteboardWrite takes them). Gives
// {delivered, error}: whether a provider answered, and the error text it
// stored or null. With errorSlot false the provider gets no place for one.
napi_value performService(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  const char* usage = "Expected (message, [{type: data}, ...], {userData, errorSlot}?)";
  auto message = readString(env, a[0]);
  auto items = pasteboardItemsFrom(env, a[1]);
  if (!message || !items) return throwTypeError(env, usage);
  std::string userData;
  bool errorSlot = true;
  if (!isNullish(env, a[2])) {
    if (typeOf(env, a[2]) != napi_object) return throwTypeError(env, usage);
    if (auto u = readProperty(env, a[2], "userData")) userData = readString(env, *u).value_or("");
    if (auto e = readProperty(env, a[2], "errorSlot")) errorSlot = readBoolean(env, *e).value_or(true);
  }
  auto answer = application().performService(*message, *items, userData, errorSlot);
  napi_value out = makeObject(env);
  setProperty(env, out, "delivered", makeBoolean(env, answer.delivered));
  setProperty(env, out, "error", answer.error ? makeString(env, *answer.error) : makeNull(env));
  return out;
}

}  // namespace

bool defineServicesMenuFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("setSharedApplicationExists", setSharedApplicationExists),
      method("hasServicesProvider", hasServicesProvider),
      method("dynamicServicesUpdates", dynamicServicesUpdates),
      method("performService", performService),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
