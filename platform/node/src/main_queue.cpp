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

void wake(void* context) { uv_async_send(&static_cast<Attachment*>(context)->handle); }

void serve(uv_async_t* /*handle*/) { platform::serviceMainQueue(); }

void detach(void* context) {
  // After this no thread wakes the handle any more, so it can be closed.
  platform::setMainQueueWaker(nullptr, nullptr);
  auto* attachment = static_cast<Attachment*>(context);
  uv_close(reinterpret_cast<uv_handle_t*>(&attachment->handle),
           [](uv_handle_t* handle) { std::unique_ptr<Attachment> owned(static_cast<Attachment*>(handle->data)); });
}

}  // namespace

bool attachMainQueue(napi_env env) {
  if (!platform::isMainThread()) return false;
  std::scoped_lock lock(attachMutex);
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
  return true;
}

}  // namespace platform::node
