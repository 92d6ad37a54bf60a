#include "platform/sim/run_loops.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "run_loop_objects.hpp"

namespace platform::sim {

namespace {

std::atomic<std::uint64_t> nextInstance{1};

// Each thread's run loops, one per SimRunLoops instance; a loop goes with its
// thread unless someone keeps a reference.
thread_local std::map<std::uint64_t, std::shared_ptr<CFRunLoopObject>> threadLoops;

bool anySignalled(const CFRunLoopObject& loop) {
  return std::any_of(loop.sources.begin(), loop.sources.end(), [](const auto& s) { return s->signalled; });
}

void detachLocked(CFRunLoopSourceObject& source) {
  if (auto loop = source.loop.lock()) {
    std::erase_if(loop->sources, [&](const auto& s) { return s.get() == &source; });
  }
  source.loop.reset();
}

}  // namespace

SimRunLoops::SimRunLoops() : instance_(nextInstance++) {}

RunLoopSource SimRunLoops::createSource(std::function<void()> perform) {
  auto source = std::make_shared<CFRunLoopSourceObject>();
  source->perform = std::move(perform);
  return RunLoopSource(std::move(source));
}

void SimRunLoops::signal(const RunLoopSource& source) {
  if (!source) return;
  std::scoped_lock lock(mutex_);
  if (!source.object()->valid) return;
  source.object()->signalled = true;
  if (auto loop = source.object()->loop.lock()) loop->wake.notify_all();
}

void SimRunLoops::invalidateSource(const RunLoopSource& source) {
  if (!source) return;
  std::scoped_lock lock(mutex_);
  source.object()->valid = false;
  source.object()->signalled = false;
  detachLocked(*source.object());
}

RunLoop SimRunLoops::getCurrent() {
  auto& loop = threadLoops[instance_];
  if (!loop) loop = std::make_shared<CFRunLoopObject>();
  return RunLoop(loop);
}

void SimRunLoops::run() {
  std::shared_ptr<CFRunLoopObject> loop = getCurrent().object();
  std::unique_lock lock(mutex_);
  // Each pass runs the blocks performed so far and the signalled sources;
  // every pass after the first waits for a wake-up first.
  for (bool first = true;; first = false) {
    if (loop->sources.empty()) return;
    if (!first) loop->wake.wait(lock, [&] { return loop->woken || loop->stopped || anySignalled(*loop); });
    loop->woken = false;
    auto blocks = std::exchange(loop->blocks, {});
    std::vector<std::shared_ptr<CFRunLoopSourceObject>> ready;
    for (const auto& source : loop->sources) {
      if (std::exchange(source->signalled, false)) ready.push_back(source);
    }
    lock.unlock();
    for (auto& block : blocks) block();
    for (const auto& source : ready) source->perform();
    lock.lock();
    if (std::exchange(loop->stopped, false)) return;
  }
}

void SimRunLoops::stop(const RunLoop& loop) {
  if (!loop) return;
  std::scoped_lock lock(mutex_);
  loop.object()->stopped = true;
  loop.object()->wake.notify_all();
}

void SimRunLoops::wakeUp(const RunLoop& loop) {
  if (!loop) return;
  std::scoped_lock lock(mutex_);
  loop.object()->woken = true;
  loop.object()->wake.notify_all();
}

void SimRunLoops::performBlock(const RunLoop& loop, std::function<void()> block) {
  if (!loop || !block) return;
  std::scoped_lock lock(mutex_);
  loop.object()->blocks.push_back(std::move(block));
}

void SimRunLoops::addSource(const RunLoop& loop, const RunLoopSource& source) {
  if (!loop || !source) return;
  std::scoped_lock lock(mutex_);
  CFRunLoopSourceObject& s = *source.object();
  if (!s.valid || s.loop.lock() == loop.object()) return;
  detachLocked(s);
  loop.object()->sources.push_back(source.object());
  s.loop = loop.object();
  if (s.signalled) loop.object()->wake.notify_all();
}

void SimRunLoops::removeSource(const RunLoop& loop, const RunLoopSource& source) {
  if (!loop || !source) return;
  std::scoped_lock lock(mutex_);
  if (source.object()->loop.lock() == loop.object()) detachLocked(*source.object());
}

}  // namespace platform::sim
