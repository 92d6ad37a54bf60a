#include "platform/node/main_queue.hpp"

#include <uv.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/node/builders.hpp"
#include "platform/node/calls.hpp"
#include "platform/node/readers.hpp"
#include "platform/services.hpp"

// Whether the queue is served, whether it was retired and how its retire
// listener is kept is kept in libplatform, once per process: each module
// links its own copy of this file, so nothing here may hold state of its own.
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

// Whatever a host's getter or event method threw is neither the caller's
// error nor a reason to skip the next step.
void dropPendingException(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception = nullptr;
    napi_get_and_clear_last_exception(env, &exception);
  }
}

std::optional<napi_value> processObject(napi_env env) {
  napi_value global = nullptr;
  auto process = napi_get_global(env, &global) == napi_ok ? readProperty(env, global, "process") : std::nullopt;
  dropPendingException(env);
  return process;
}

// Node sets this before it emits "exit" on process.exit(), an uncaught
// exception and the loop running dry; a host that emits "exit" itself does
// not. Nothing when the host hides it.
std::optional<bool> exitingFlag(napi_env env, napi_value process) {
  auto flag = readProperty(env, process, "_exiting");
  auto exiting = flag ? readBoolean(env, *flag) : std::nullopt;
  dropPendingException(env);
  return exiting;
}

bool sameObject(napi_env env, napi_value a, napi_value b) {
  bool same = false;
  return napi_strict_equals(env, a, b, &same) == napi_ok && same;
}

// The `this` of the call, unless there is none to ask: V8 hands a native
// function called unbound the global object.
std::optional<napi_value> boundReceiver(napi_env env, napi_callback_info info) {
  napi_value receiver = nullptr;
  napi_value global = nullptr;
  if (napi_get_cb_info(env, info, nullptr, nullptr, &receiver, nullptr) != napi_ok || !receiver ||
      napi_get_global(env, &global) != napi_ok) {
    return std::nullopt;
  }
  auto type = typeOf(env, receiver);
  if ((type != napi_object && type != napi_function) || sameObject(env, receiver, global)) return std::nullopt;
  return receiver;
}

// Whether node exits, as the retire listener tells it. Node calls "exit"
// listeners with its process as `this`, whatever the host has put in the
// global `process` since (a copy made with a spread holds the flag as it was
// when made), so a `this` that says so is enough. Otherwise the global
// process tells, as it did before: shims call listeners unbound or with a
// `this` of their own, stale copies among them, and a host emits "exit"
// itself. One that hides the flag counts as exiting, to be safe.
bool exitingAtExit(napi_env env, napi_callback_info info) {
  auto emitter = boundReceiver(env, info);
  auto emitterSays = emitter ? exitingFlag(env, *emitter) : std::nullopt;
  if (emitterSays.value_or(false)) return true;
  auto process = processObject(env);
  if (!process) return true;
  // The same object's getter is read once.
  auto processSays = emitter && sameObject(env, *emitter, *process) ? emitterSays : exitingFlag(env, *process);
  return processSays.value_or(true);
}

// process.exit() and an uncaught exception end node without tearing the
// environment down, and first wait for the libuv worker threads; the "exit"
// event comes before that wait, as it does before a normal teardown. From
// here on nobody serves the queue: workers waiting for the main thread give
// up at once, and so does every later wait. A host that emits "exit" itself
// and runs on keeps the queue.
napi_value retireAtExit(napi_env env, napi_callback_info info) {
  if (exitingAtExit(env, info)) platform::retireMainQueue();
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

napi_value callProcess(napi_env env, napi_value process, const char* method, std::span<const napi_value> arguments) {
  napi_value result = callMethod(env, process, method, arguments);
  dropPendingException(env);
  return result;
}

// More "exit" listeners than any host keeps: a list that claims more is not
// read through.
constexpr double kMostListeners = 10000;

struct ListenerList {
  napi_value list;
  std::uint32_t length;
};

// The host's `process.listeners('exit')`, when it gives a list that can be
// read: an array, or one behind a Proxy.
std::optional<ListenerList> exitListeners(napi_env env, napi_value process, napi_value exitEvent) {
  const napi_value event[] = {exitEvent};
  napi_value list = callProcess(env, process, "listeners", event);
  if (!list || typeOf(env, list) != napi_object) return std::nullopt;
  auto lengthValue = readProperty(env, list, "length");
  auto length = lengthValue ? readNumber(env, *lengthValue) : std::nullopt;
  dropPendingException(env);
  if (!length || !(*length >= 0 && *length <= kMostListeners) || *length != static_cast<std::uint32_t>(*length)) {
    return std::nullopt;
  }
  return ListenerList{list, static_cast<std::uint32_t>(*length)};
}

// Reads the first element only: the common case, whatever number of
// listeners the host has.
bool retireListenerFirst(napi_env env, const ListenerList& listeners) {
  napi_value first = nullptr;
  bool ours = listeners.length > 0 && napi_get_element(env, listeners.list, 0, &first) == napi_ok &&
              isRetireListener(env, first);
  dropPendingException(env);
  return ours;
}

// The retire listeners among the host's, and whether one of them is first.
struct RetireListeners {
  std::vector<napi_value> all;
  bool first = false;

  // Exactly one, in front.
  bool alone() const { return all.size() == 1 && first; }
};

// Nothing when the listeners cannot all be read.
std::optional<RetireListeners> retireListenersIn(napi_env env, const ListenerList& listeners) {
  RetireListeners ours;
  for (std::uint32_t i = 0; i < listeners.length; ++i) {
    napi_value listener = nullptr;
    if (napi_get_element(env, listeners.list, i, &listener) != napi_ok) {
      dropPendingException(env);
      return std::nullopt;
    }
    if (!isRetireListener(env, listener)) continue;
    ours.all.push_back(listener);
    ours.first = ours.first || i == 0;
  }
  return ours;
}

// False when the host has no `prependListener` to call: then nothing was put
// in.
bool prependExitListener(napi_env env, napi_value process, napi_value exitEvent, napi_value listener) {
  auto method = readProperty(env, process, "prependListener");
  bool callable = listener && method && isFunction(env, *method);
  if (callable) {
    const napi_value addition[] = {exitEvent, listener};
    napi_call_function(env, process, *method, 2, addition, nullptr);
  }
  dropPendingException(env);
  return callable;
}

bool sameList(napi_env env, const ListenerList& a, const ListenerList& b) { return sameObject(env, a.list, b.list); }

// The retire listener goes ahead of the host's own "exit" listeners, so that
// none of them waits on a queue that no turn of the loop will serve again.
// While the host shows it, each call puts it back in front should the host
// have removed it or put one of its own ahead, and leaves one only. A host
// that does not show what it was given (a shim that wraps every listener, a
// `listeners` that filters, throws or is missing) would get one more on
// every call: once it got one that it does not show, it gets no other until
// it shows its listeners again.
void keepRetireListenerFirst(napi_env env, napi_value process, platform::RetireHookKeeping& keeping) {
  using platform::RetireHook;
  napi_value exitEvent = makeString(env, "exit");
  if (!exitEvent) return;
  auto listeners = exitListeners(env, process, exitEvent);
  // The common case: in front, and no listener came or went since.
  if (listeners && keeping.hook == RetireHook::shown && listeners->length == keeping.listenersShown &&
      retireListenerFirst(env, *listeners)) {
    return;
  }
  auto shownNow = [&](const ListenerList& list) {
    keeping.hook = RetireHook::shown;
    keeping.listenersShown = list.length;
  };
  auto ours = listeners ? retireListenersIn(env, *listeners) : std::nullopt;
  if (!ours) {
    // Listeners that cannot be read get one more, once, for the one that
    // may have gone meanwhile.
    if (keeping.hook != RetireHook::unseen && prependExitListener(env, process, exitEvent, makeRetireListener(env))) {
      keeping.hook = RetireHook::unseen;
    }
    return;
  }
  if (keeping.hook == RetireHook::unseen && ours->all.empty()) return;
  if (ours->alone()) return shownNow(*listeners);
  // Behind one of the host's, gone, or more than one: out, and one back in
  // front.
  if (!ours->all.empty()) {
    for (napi_value listener : ours->all) {
      const napi_value removal[] = {exitEvent, listener};
      callProcess(env, process, "removeListener", removal);
    }
    // Where the host kept them, one more in front would make one more. The
    // same list again (kept by the host, or changed in place) tells nothing.
    auto left = exitListeners(env, process, exitEvent);
    auto kept = left && !sameList(env, *left, *listeners) ? retireListenersIn(env, *left) : std::nullopt;
    if (kept && !kept->all.empty()) return;
  }
  napi_value listener = ours->all.empty() ? makeRetireListener(env) : ours->all.front();
  if (!prependExitListener(env, process, exitEvent, listener)) return;
  // The same list again shows the change only if it was made in place: then
  // the listener is in front.
  auto after = exitListeners(env, process, exitEvent);
  auto shown = after ? retireListenersIn(env, *after) : std::nullopt;
  if (shown && shown->all.size() == 1 && (shown->first || !sameList(env, *after, *listeners))) {
    return shownNow(*after);
  }
  keeping.hook = RetireHook::unseen;
}

// Marks a part of a call that runs the host's code as under way, unless it
// already is; `entered()` tells which.
class HostStep {
 public:
  explicit HostStep(bool& underWay) : underWay_(underWay), entered_(!underWay) { underWay_ = true; }
  HostStep(const HostStep&) = delete;
  HostStep& operator=(const HostStep&) = delete;
  ~HostStep() {
    if (entered_) underWay_ = false;
  }
  bool entered() const { return entered_; }

 private:
  bool& underWay_;
  bool entered_;
};

// A call from the host's own "exit" handling, with the retire listener kept
// from running or not run yet: no turn of the loop will serve the queue again.
bool nodeExiting(napi_env env, platform::RetireHookKeeping& keeping) {
  HostStep step(keeping.checkingExit);
  if (!step.entered()) return false;
  auto process = processObject(env);
  return process && exitingFlag(env, *process).value_or(false);
}

void keepRetireListener(napi_env env, platform::RetireHookKeeping& keeping) {
  HostStep step(keeping.keepingHook);
  if (!step.entered()) return;
  if (auto process = processObject(env)) keepRetireListenerFirst(env, *process, keeping);
}

}  // namespace

bool attachMainQueue(napi_env env) {
  if (!platform::isMainThread() || platform::mainQueueRetired()) return false;
  auto& keeping = platform::retireHookKeeping();
  if (nodeExiting(env, keeping)) {
    platform::retireMainQueue();
    return false;
  }
  bool ready = platform::mainQueueAttached() || attach(env);
  if (ready) keepRetireListener(env, keeping);
  return ready;
}

}  // namespace platform::node
