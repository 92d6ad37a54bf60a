#include "platform/node/main_queue.hpp"

#include <uv.h>

#include <memory>
#include <optional>

#include "platform/node/builders.hpp"
#include "platform/node/calls.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"

// Whether the queue is served, and whether it was retired, is kept in
// libplatform, once per process: each module links its own copy of this file,
// so nothing here may hold state of its own.
namespace platform::node {

namespace {

struct Attachment {
  uv_async_t handle{};
};

// Marks the retire listener, so that every module knows it, whichever module
// made it: node keeps type tags per environment, not per module, and
// JavaScript cannot forge one.
constexpr napi_type_tag kRetireListenerTag = {0x6d61696e71756575ULL, 0x7265746972657321ULL};

void wake(void* context) { uv_async_send(&static_cast<Attachment*>(context)->handle); }

void serve(uv_async_t* /*handle*/) { platform::serviceMainQueue(); }

// process.exit() and an uncaught exception end node without tearing the
// environment down, and first wait for the libuv worker threads; the "exit"
// event comes before that wait, as it does before a normal teardown. From
// here on nobody serves the queue: workers waiting for the main thread give
// up at once, and so does every later wait.
napi_value retireAtExit(napi_env /*env*/, napi_callback_info /*info*/) {
  platform::retireMainQueue();
  return nullptr;
}

void closeAttachment(Attachment* attachment) {
  uv_close(reinterpret_cast<uv_handle_t*>(&attachment->handle),
           [](uv_handle_t* handle) { std::unique_ptr<Attachment> owned(static_cast<Attachment*>(handle->data)); });
}

void detach(void* context) {
  platform::retireMainQueue();
  // After this no thread wakes the handle any more, so it can be closed.
  closeAttachment(static_cast<Attachment*>(context));
}

bool attach(napi_env env) {
  uv_loop_t* loop = nullptr;
  if (napi_get_uv_event_loop(env, &loop) != napi_ok || !loop) return false;
  auto attachment = std::make_unique<Attachment>();
  if (uv_async_init(loop, &attachment->handle, serve) != 0) return false;
  attachment->handle.data = attachment.get();
  uv_unref(reinterpret_cast<uv_handle_t*>(&attachment->handle));
  Attachment* raw = attachment.release();  // owned by the loop until closed
  if (!platform::setMainQueueWaker(wake, raw)) {
    closeAttachment(raw);  // retired meanwhile: nothing may wake it
    return false;
  }
  napi_add_env_cleanup_hook(env, detach, raw);
  // Tasks queued before anyone served the queue run on the next turn.
  uv_async_send(&raw->handle);
  return true;
}

std::optional<napi_value> processObject(napi_env env) {
  napi_value global = nullptr;
  if (napi_get_global(env, &global) != napi_ok) return std::nullopt;
  return readProperty(env, global, "process");
}

// process.exit(), an uncaught exception and the loop running dry all set this
// before they emit "exit".
bool exiting(napi_env env, napi_value process) {
  auto flag = readProperty(env, process, "_exiting");
  return flag && readBoolean(env, *flag).value_or(false);
}

bool isRetireListener(napi_env env, napi_value value) {
  bool tagged = false;
  return isFunction(env, value) && napi_check_object_type_tag(env, value, &kRetireListenerTag, &tagged) == napi_ok &&
         tagged;
}

napi_value makeRetireListener(napi_env env) {
  napi_value listener = nullptr;
  bool made =
      napi_create_function(env, "retireMainQueue", NAPI_AUTO_LENGTH, retireAtExit, nullptr, &listener) == napi_ok &&
      napi_type_tag_object(env, listener, &kRetireListenerTag) == napi_ok;
  return made ? listener : nullptr;
}

// The retire listener goes ahead of the host's own "exit" listeners, so that
// none of them waits on a queue that no turn of the loop will serve again. A
// host may remove it, or put a listener of its own ahead of it, at any time:
// each call puts it back in front. A host without `process.listeners` and
// `process.prependListener` keeps only the teardown.
void keepRetireListenerFirst(napi_env env, napi_value process) {
  napi_value exitEvent = makeString(env, "exit");
  if (!exitEvent) return;
  const napi_value event[] = {exitEvent};
  napi_value current = callMethod(env, process, "listeners", event);
  auto listeners = current ? readArray(env, current) : std::nullopt;
  if (!listeners) return;
  napi_value listener = nullptr;
  for (std::size_t i = 0; i < listeners->size(); ++i) {
    if (!isRetireListener(env, (*listeners)[i])) continue;
    if (i == 0) return;
    listener = (*listeners)[i];
    const napi_value removal[] = {exitEvent, listener};
    callMethod(env, process, "removeListener", removal);
  }
  if (!listener) listener = makeRetireListener(env);
  if (!listener) return;
  const napi_value addition[] = {exitEvent, listener};
  callMethod(env, process, "prependListener", addition);
}

}  // namespace

bool attachMainQueue(napi_env env) {
  if (!platform::isMainThread() || platform::mainQueueRetired()) return false;
  auto process = processObject(env);
  bool ready = true;
  if (process && exiting(env, *process)) {
    // A call from the host's own "exit" handling while the retire listener
    // was kept from running: no turn of the loop will serve the queue again.
    platform::retireMainQueue();
    ready = false;
  } else {
    if (!platform::mainQueueAttached()) ready = attach(env);
    if (ready && process) keepRetireListenerFirst(env, *process);
  }
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    // Whatever threw here (a host's getter or listener method) is not the
    // caller's error.
    napi_value exception = nullptr;
    napi_get_and_clear_last_exception(env, &exception);
  }
  return ready;
}

}  // namespace platform::node
