#pragma once

#include <node_api.h>

namespace platform::node {

// Serves the stand-in's main queue on node's main thread through an
// unreferenced libuv handle, so that a module never keeps node alive. Call it
// from any function that runs on the JavaScript thread (module registration
// included) before work that may queue main-thread tasks; the first call in
// the process, by whichever module, attaches. Every call also keeps the
// "exit" listener that retires the queue in front of the host's own, as far
// as the host shows its listeners. Once node exits (the "exit" event of
// process.exit(), an uncaught exception or the loop running dry, not one that
// a host emits itself) or the main environment is torn down, nobody serves
// the queue any more, in any module: workers waiting on it give up, and this
// gives false. Off the process's main thread (a worker_threads environment)
// it does nothing and gives false.
bool attachMainQueue(napi_env env);

}  // namespace platform::node
