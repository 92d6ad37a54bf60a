#include "platform/node/main_queue.hpp"

#include <uv.h>

#include <memory>
#include <mutex>

#include "platform/services.hpp"

namespace platform::node {

namespace {

struct Attachment {
  uv_async_t handle{};
};

std::mutex attachMutex;
// Set once the environment that serves the queue starts to go away. Node's
// main thread has one environment for the life of the process, so the queue
// is never served again: a later attach would promise a server that never
// comes.
bool retired = false;

void wake(void* context) { uv_async_send(&static_cast<Attachment*>(context)->handle); }

void serve(uv_async_t* /*handle*/) { platform::serviceMainQueue(); }

// From here on nobody serves the queue: workers waiting for the main thread
// give up at once, and so does every later wait.
void retire() {
  std::scoped_lock lock(attachMutex);
  retired = true;
  platform::setMainQueueWaker(nullptr, nullptr);
}

// process.exit() and an uncaught exception end node without tearing the
// environment down, and first wait for the libuv worker threads; the "exit"
// event comes before that wait, as it does before a normal teardown.
napi_value retireAtExit(napi_env /*env*/, napi_callback_info /*info*/) {
  retire();
  return nullptr;
}

void detach(void* context) {
  retire();
  // After this no thread wakes the handle any more, so it can be closed.
  auto* attachment = static_cast<Attachment*>(context);
  uv_close(reinterpret_cast<uv_handle_t*>(&attachment->handle),
           [](uv_handle_t* handle) { std::unique_ptr<Attachment> owned(static_cast<Attachment*>(handle->data)); });
}

// Ahead of the host's own "exit" listeners, so that none of them waits on a
// queue that no turn of the loop will serve again. A host without
// `process.prependListener` keeps only the teardown.
void retireOnExitEvent(napi_env env) {
  napi_value global = nullptr;
  napi_value process = nullptr;
  napi_value prepend = nullptr;
  napi_value args[2] = {};
  napi_value ignored = nullptr;
  napi_valuetype type = napi_undefined;
  bool added =
      napi_get_global(env, &global) == napi_ok &&
      napi_get_named_property(env, global, "process", &process) == napi_ok &&
      napi_get_named_property(env, process, "prependListener", &prepend) == napi_ok &&
      napi_typeof(env, prepend, &type) == napi_ok && type == napi_function &&
      napi_create_string_utf8(env, "exit", NAPI_AUTO_LENGTH, &args[0]) == napi_ok &&
      napi_create_function(env, "retireMainQueue", NAPI_AUTO_LENGTH, retireAtExit, nullptr, &args[1]) == napi_ok &&
      napi_call_function(env, process, prepend, 2, args, &ignored) == napi_ok;
  bool pending = false;
  if (!added && napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    // Whatever threw here is not the caller's error.
    napi_value exception = nullptr;
    napi_get_and_clear_last_exception(env, &exception);
  }
}

}  // namespace

bool attachMainQueue(napi_env env) {
  if (!platform::isMainThread()) return false;
  {
    std::scoped_lock lock(attachMutex);
    if (retired) return false;
    if (platform::mainQueueAttached()) return true;
    uv_loop_t* loop = nullptr;
    if (napi_get_uv_event_loop(env, &loop) != napi_ok || !loop) return false;
    auto attachment = std::make_unique<Attachment>();
    if (uv_async_init(loop, &attachment->handle, serve) != 0) return false;
    attachment->handle.data = attachment.get();
    uv_unref(reinterpret_cast<uv_handle_t*>(&attachment->handle));
    Attachment* raw = attachment.release();  // owned by the loop until closed
    platform::setMainQueueWaker(wake, raw);
    napi_add_env_cleanup_hook(env, detach, raw);
    // Tasks queued before anyone served the queue run on the next turn.
    uv_async_send(&raw->handle);
  }
  retireOnExitEvent(env);
  return true;
}

}  // namespace platform::node
