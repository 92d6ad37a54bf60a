#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/run_loops.hpp"

// The objects behind the stand-in's run-loop references. Private to
// libplatform; every field below `perform` is guarded by the lock of the
// SimRunLoops that made the object.
namespace platform {

struct CFRunLoopSourceObject {
  std::function<void()> perform;
  bool signalled = false;
  bool valid = true;
  std::weak_ptr<CFRunLoopObject> loop;
};

struct CFRunLoopObject {
  std::condition_variable wake;
  bool woken = false;
  bool stopped = false;
  std::deque<std::function<void()>> blocks;
  std::vector<std::shared_ptr<CFRunLoopSourceObject>> sources;
};

}  // namespace platform
