#include "async_call.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "deskpilot/deskpilot.h"
#include "library_memory.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/main_queue.hpp"
#include "platform/node/readers.hpp"

namespace deskpilot::node {

namespace {

using platform::node::exactArguments;
using platform::node::makeBuffer;
using platform::node::makeObject;
using platform::node::makeString;
using platform::node::readInt64;
using platform::node::readString;
using platform::node::setProperty;
using platform::node::throwTypeError;
using platform::node::undefined;

constexpr const char* kExpected = "Expected (string, number)";

// One running asynchronous call, from its start on the JavaScript thread to
// its completion there; owned by Node-API in between.
struct AsyncCall {
  napi_async_work work = nullptr;
  napi_deferred deferred = nullptr;
  std::string request;
  std::int64_t requestId = 0;
  AsyncKind kind = AsyncKind::Observe;
  LibraryText result;
  LibraryImage image;  // only a capture fills it
  std::intptr_t imageLength = 0;
};

using RequestEntryPoint = char* (*)(const char* request, std::uint64_t requestId);

// The entry point of each kind that takes (request, request id), or nothing
// for a capture, which also hands back an image and is called apart. The
// switch names every kind and has no default, so a kind added without its
// entry point fails the build (-Wswitch under -Werror).
std::optional<RequestEntryPoint> entryPointOf(AsyncKind kind) {
  switch (kind) {
    case AsyncKind::Observe:
      return dp_observe;
    case AsyncKind::Capture:
      return std::nullopt;
    case AsyncKind::ElementAction:
      return dp_element_action;
    case AsyncKind::Inspect:
      return dp_inspect;
    case AsyncKind::Subtree:
      return dp_subtree;
    case AsyncKind::Activate:
      return dp_activate;
    case AsyncKind::WindowAction:
      return dp_window_action;
    case AsyncKind::PreviewRead:
      return dp_preview_read;
    case AsyncKind::PreviewStart:
      return dp_preview_start;
  }
  return dp_observe;  // a number that names no kind, which asyncFunction never passes
}

// Worker thread: runs the entry point; touches no JavaScript value.
void execute(napi_env /*env*/, void* data) {
  auto* call = static_cast<AsyncCall*>(data);
  const auto requestId = static_cast<std::uint64_t>(call->requestId);
  if (auto entryPoint = entryPointOf(call->kind)) {
    call->result.reset((*entryPoint)(call->request.c_str(), requestId));
    return;
  }
  std::uint8_t* image = nullptr;
  std::intptr_t length = 0;
  call->result.reset(dp_capture(call->request.c_str(), requestId, &image, &length));
  call->image.reset(image);
  call->imageLength = image ? length : 0;
}

// JavaScript thread: resolves the promise whatever the status, then frees
// the call and what the library returned.
void complete(napi_env env, napi_status /*status*/, void* data) {
  std::unique_ptr<AsyncCall> call(static_cast<AsyncCall*>(data));
  napi_value answer = makeObject(env);
  setProperty(env, answer, "json", takeText(env, std::move(call->result)));
  if (call->image) {
    std::span<const std::uint8_t> png(call->image.get(), static_cast<std::size_t>(call->imageLength));
    setProperty(env, answer, "png", makeBuffer(env, png));
  }
  napi_resolve_deferred(env, call->deferred, answer);
  if (call->work) napi_delete_async_work(env, call->work);
}

}  // namespace

napi_value startAsync(napi_env env, napi_callback_info info, AsyncKind kind) {
  // The number first, so that a bad call copies no string.
  auto argv = exactArguments<2>(env, info);
  std::optional<std::int64_t> requestId = argv ? readInt64(env, (*argv)[1]) : std::nullopt;
  std::optional<std::string> request = requestId ? readString(env, (*argv)[0]) : std::nullopt;
  if (!request) return throwTypeError(env, kExpected);

  auto call = std::make_unique<AsyncCall>();
  call->request = std::move(*request);
  call->requestId = *requestId;
  call->kind = kind;
  napi_value promise = nullptr;
  if (napi_create_promise(env, &call->deferred, &promise) != napi_ok) return undefined(env);

  // Window actions hand work to the main thread and wait for it there.
  platform::node::attachMainQueue(env);
  napi_value name = makeString(env, "deskpilot");
  AsyncCall* raw = call.get();
  if (napi_create_async_work(env, nullptr, name, execute, complete, raw, &raw->work) == napi_ok &&
      napi_queue_async_work(env, raw->work) == napi_ok) {
    call.release();  // the completion frees it
    return promise;
  }
  // Without a worker the call still settles its promise: it runs here.
  execute(env, raw);
  complete(env, napi_ok, call.release());
  return promise;
}

}  // namespace deskpilot::node
