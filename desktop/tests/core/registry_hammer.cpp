#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/registry.hpp"
#include "platform/sim/desktop.hpp"

namespace deskpilot {
namespace {

using platform::Element;

// Several threads use one registry as the entry points, the observation and
// the termination observer would; ThreadSanitizer watches the lock discipline
// and the tables must stay consistent.
TEST(RegistryHammer, ConcurrentUseKeepsTablesConsistent) {
  platform::sim::Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  desktop.useVirtualClock(10.0);
  auto registry = Registry::create(desktop, desktop);
  constexpr int kRounds = 1500;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;

  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        std::uint64_t request = static_cast<std::uint64_t>(t * kRounds + i);
        pid_t pid = 100 + (i % 4);
        std::optional<std::string> preferred;
        if (i % 3 == 0) preferred = "w" + std::to_string(i % 50);
        std::string id =
            registry->windowId(Element::make(static_cast<std::uint64_t>(i % 200), pid), pid, preferred, request);
        registry->reportedWindowId("w" + std::to_string(i % 50), request);
        (void)registry->publicWindowId(id);
        (void)registry->windowServerId(id);
        (void)registry->windowRef(id, pid);
        (void)registry->scopedWindowId(id, "w" + std::to_string(i % 50));
        if (registry->isCancelled(request)) (void)registry->windowOwner(id);
        std::int64_t budget = 8;
        AXWindowList list{{Element::make(static_cast<std::uint64_t>(i % 200), pid)}, true};
        registry->pruneWindows(pid, list, {}, budget, 1e9);
        registry->finish(request);
      }
    });
  }
  threads.emplace_back([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      Observation o;
      o.refs = {Element::make(static_cast<std::uint64_t>(i), 100)};
      o.pids["ax" + std::to_string(i % 300)] = 100;
      std::string name = "o" + std::to_string(i % 5);
      registry->keep(name, std::move(o));
      (void)registry->element(name, 0);
      (void)registry->observation(name);
      if (i % 2) registry->release(name);
    }
  });
  threads.emplace_back([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      registry->cancel(static_cast<std::uint64_t>(i));
      (void)registry->isCancelled(static_cast<std::uint64_t>(i / 2));
      if (i % 3 == 0) registry->finish(static_cast<std::uint64_t>(i));
      registry->failedWindowRead(100 + (i % 4));
      (void)registry->canReadWindows(100 + (i % 4));
      if (i % 100 == 0) desktop.advanceClock(1.0);
    }
  });
  threads.emplace_back([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds / 10; ++i) {
      pid_t pid = 100 + (i % 4);
      desktop.addApplication({.pid = pid});
      desktop.terminateApplication(pid);
    }
  });

  go = true;
  for (auto& th : threads) th.join();

  auto c = registry->contents();
  EXPECT_LE(c.cancelled.size(), Registry::maxCancelled);
  EXPECT_TRUE(c.pendingWindowIds.empty());
  // The aliases are exactly what the table gives.
  std::map<std::string, std::string> expected;
  for (const auto& identity : c.windowIds) {
    expected[identity.id] = identity.id;
    if (identity.cgId) expected[*identity.cgId] = identity.id;
  }
  EXPECT_EQ(c.windowAliases, expected);
}

}  // namespace
}  // namespace deskpilot
