// deskpilot.node: the host's road into deskpilot. One value and the
// functions over the dp_ entry points, defined in one step; nothing of the
// library runs at load time.
#include <node_api.h>

#include "async_call.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/exports.hpp"
#include "sync_functions.hpp"

namespace {

using namespace deskpilot::node;
using platform::node::constant;
using platform::node::method;

// The version of this module's JavaScript interface.
constexpr std::uint32_t kAbi = 13;

}  // namespace

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1() { return 8; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // In this order; every property enumerable, neither writable nor
  // configurable.
  const napi_property_descriptor properties[] = {
      constant("abi", platform::node::makeNumber(env, kAbi)),
      method("previewPin", previewPin),
      method("previewRead", asyncFunction<AsyncKind::PreviewRead>),
      method("previewStart", asyncFunction<AsyncKind::PreviewStart>),
      method("previewStop", previewStop),
      method("previewRevocations", previewRevocations),
      method("previewFrame", previewFrame),
      method("capabilities", capabilities),
      method("displays", displays),
      method("observe", asyncFunction<AsyncKind::Observe>),
      method("capture", asyncFunction<AsyncKind::Capture>),
      method("elementAction", asyncFunction<AsyncKind::ElementAction>),
      method("postInput", postInput),
      method("frontmost", frontmost),
      method("cursorWindowBounds", cursorWindowBounds),
      method("setCursorWindows", setCursorWindows),
      method("inspect", asyncFunction<AsyncKind::Inspect>),
      method("subtree", asyncFunction<AsyncKind::Subtree>),
      method("activate", asyncFunction<AsyncKind::Activate>),
      method("windowAction", asyncFunction<AsyncKind::WindowAction>),
      method("keyCharacters", keyCharacters),
      method("inputState", inputState),
      method("stopInputWatch", stopInputWatch),
      method("cancel", cancel),
      method("releaseObservation", releaseObservation),
  };
  platform::node::defineExports(env, exports, properties);
  return exports;
}

}  // extern "C"
