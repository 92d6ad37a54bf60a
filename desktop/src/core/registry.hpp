#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/observation.hpp"
#include "core/on_screen_window.hpp"
#include "core/window_identity.hpp"
#include "platform/services.hpp"

namespace deskpilot {

// The process-wide store of observations, window identities and request
// bookkeeping. Every operation takes the one lock for its whole length and
// makes no accessibility or window-server call while holding it (element
// identity is CFEqual, which asks no other process). The lock is innermost:
// the preview lock may be held while it is taken, never the other way round.
class Registry : public std::enable_shared_from_this<Registry> {
 public:
  // Window identities above which unretained ones are dropped.
  static constexpr std::size_t maxWindowIds = 1024;
  // Cancelled request ids kept.
  static constexpr std::size_t maxCancelled = 1024;
  // How long a process whose window list failed to read is skipped.
  static constexpr double windowReadFailureSeconds = 2.0;

  // A registry with its termination observer registered on `workspace`
  // (the observer holds the registry weakly and goes with it).
  static std::shared_ptr<Registry> create(platform::Workspace& workspace, platform::ProcessInfo& processes);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // --- window identities ------------------------------------------------
  std::string windowId(const platform::Element& window, pid_t pid, const std::optional<std::string>& preferred,
                       std::uint64_t request);
  std::string reportedWindowId(const std::string& id, std::uint64_t request);
  std::string publicWindowId(const std::string& id);
  std::string windowServerId(const std::string& id);
  std::string scopedWindowId(const std::string& id, const std::optional<std::string>& scope);
  std::optional<platform::Element> windowRef(const std::string& id, pid_t pid);
  std::optional<pid_t> windowOwner(const std::optional<std::string>& id);
  // Drops the identities of `pid` whose windows are gone, spending at most
  // `budget` identities (decremented in place) and stopping at `deadline`
  // (system-uptime seconds).
  void pruneWindows(pid_t pid, const AXWindowList& list, const std::vector<OnScreenWindow>& windows,
                    std::int64_t& budget, double deadline);

  // --- observations -------------------------------------------------------
  void keep(const std::string& observationId, Observation observation);
  void release(const std::string& observationId);
  std::optional<Observation> observation(const std::string& observationId);
  std::optional<platform::Element> element(const std::string& observationId, std::int64_t index);

  // --- requests ---------------------------------------------------------------
  void cancel(std::uint64_t request);
  bool isCancelled(std::uint64_t request);
  void finish(std::uint64_t request);

  // --- window-read failures ---------------------------------------------------
  bool canReadWindows(pid_t pid);
  void failedWindowRead(pid_t pid);

  // A copy of the tables, for tests and diagnostics.
  struct Contents {
    std::vector<WindowIdentity> windowIds;
    std::map<std::string, std::string> windowAliases;
    std::vector<std::uint64_t> cancelled;
    std::map<std::uint64_t, std::set<std::string>> pendingWindowIds;
    std::map<pid_t, double> windowReadFailures;
    std::size_t observations = 0;
    std::uint64_t nextWindowId = 0;
  };
  Contents contents();

  // Whether the calling thread holds this registry's lock; a platform call
  // hook in tests uses it to show that no platform call is made under it.
  bool lockHeldByThisThread() const;

 private:
  class Hold;
  Registry(platform::Workspace& workspace, platform::ProcessInfo& processes);

  // All with `lock_` held.
  std::string resolveLocked(const std::string& id) const;
  std::set<std::string> retainedWindowIds() const;
  void trimWindowIds();
  void rebuildWindowAliases();
  void applicationTerminated(pid_t pid);

  platform::Workspace& workspace_;
  platform::ProcessInfo& processes_;

  std::mutex lock_;  // guards every field below
  std::map<std::string, Observation> observations_;
  std::vector<std::uint64_t> cancelled_;
  std::vector<WindowIdentity> windowIds_;
  std::map<std::string, std::string> windowAliases_;
  std::uint64_t nextWindowId_ = 0;
  std::uint64_t nextWindowSeen_ = 0;
  std::optional<platform::ObserverToken> terminationObserver_;
  std::map<pid_t, double> windowReadFailures_;
  std::map<std::uint64_t, std::set<std::string>> pendingWindowIds_;
};

// The process-wide registry on the process-wide services, created on first use
// (safe against concurrent first use) and never destroyed.
Registry& registry();

}  // namespace deskpilot
