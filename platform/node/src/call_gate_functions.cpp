#include "call_gate_functions.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;

Desktop& desktop() { return platform::sim::shared(); }

// Calls of one function held off the main thread until released. The main
// thread is never held: it serves JavaScript, which releases the gate.
class CallGate {
 public:
  void hold(std::string function) {
    {
      std::scoped_lock lock(mutex_);
      function_ = std::move(function);
      closed_ = true;
    }
    desktop().setCallHook([this](const platform::sim::CallRecord& call) { pass(call); });
  }

  // Opens the gate, lets every held call go on and takes the hook away;
  // answers how many were held.
  std::size_t release() {
    desktop().setCallHook(nullptr);
    std::size_t was = 0;
    {
      std::scoped_lock lock(mutex_);
      closed_ = false;
      was = held_;
    }
    opened_.notify_all();
    return was;
  }

  std::size_t held() {
    std::scoped_lock lock(mutex_);
    return held_;
  }

 private:
  void pass(const platform::sim::CallRecord& call) {
    if (call.mainThread) return;
    std::unique_lock lock(mutex_);
    if (!closed_ || call.function != function_) return;
    ++held_;
    opened_.wait(lock, [this] { return !closed_; });
    --held_;
  }

  std::mutex mutex_;  // guards the fields below
  std::condition_variable opened_;
  std::string function_;
  bool closed_ = false;
  std::size_t held_ = 0;
};

// Never destroyed: a held worker may still be inside it at exit.
CallGate& gate() {
  static CallGate* instance = new CallGate;
  return *instance;
}

// holdCalls(functionName): from now on worker-thread calls of that platform
// function wait until releaseHeldCalls().
napi_value holdCalls(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto function = readString(env, a[0]);
  if (!function) return throwTypeError(env, "Expected (functionName)");
  gate().hold(*function);
  return undefined(env);
}

// releaseHeldCalls() → how many calls were waiting.
napi_value releaseHeldCalls(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(gate().release()));
}

// heldCalls() → how many calls wait now.
napi_value heldCalls(napi_env env, napi_callback_info) { return makeNumber(env, static_cast<double>(gate().held())); }

// addElementAt(element, [x, y, w, h]): the accessibility hit test finds the
// element in that area, behind the areas added before; element 0 makes the
// system-wide hit test succeed without an element.
napi_value addElementAt(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto element = readInt64(env, a[0]);
  auto area = readArray(env, a[1]);
  const char* usage = "Expected (element, [x, y, w, h])";
  if (!element || *element < 0 || !area || area->size() != 4) return throwTypeError(env, usage);
  double n[4];
  for (std::size_t i = 0; i < 4; ++i) {
    auto d = readNumber(env, (*area)[i]);
    if (!d) return throwTypeError(env, usage);
    n[i] = *d;
  }
  desktop().addElementAt(Rect{{n[0], n[1]}, {n[2], n[3]}}, static_cast<platform::sim::ElementId>(*element));
  return undefined(env);
}

}  // namespace

bool defineCallGateFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("holdCalls", holdCalls),
      method("releaseHeldCalls", releaseHeldCalls),
      method("heldCalls", heldCalls),
      method("addElementAt", addElementAt),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
