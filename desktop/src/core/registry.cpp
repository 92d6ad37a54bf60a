#include "core/registry.hpp"

#include <algorithm>

namespace deskpilot {

namespace {
// The registry whose lock this thread holds, if any (the lock is not
// recursive, so there is at most one).
thread_local const Registry* heldByThisThread = nullptr;
}  // namespace

// The registry lock, taken for one operation.
class Registry::Hold {
 public:
  explicit Hold(Registry& registry) : lock_(registry.lock_), previous_(heldByThisThread) {
    heldByThisThread = &registry;
  }
  ~Hold() { heldByThisThread = previous_; }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::scoped_lock<std::mutex> lock_;
  const Registry* previous_;
};

bool Registry::lockHeldByThisThread() const { return heldByThisThread == this; }

Registry::Registry(platform::Workspace& workspace, platform::ProcessInfo& processes)
    : workspace_(workspace), processes_(processes) {}

std::shared_ptr<Registry> Registry::create(platform::Workspace& workspace, platform::ProcessInfo& processes) {
  // The constructor is private; this subclass only opens it to make_shared.
  struct Shared : Registry {
    Shared(platform::Workspace& w, platform::ProcessInfo& p) : Registry(w, p) {}
  };
  std::shared_ptr<Registry> registry = std::make_shared<Shared>(workspace, processes);
  std::weak_ptr<Registry> weak = registry;
  platform::ObserverToken token = workspace.addObserver(platform::NSWorkspaceDidTerminateApplicationNotification,
                                                        [weak](const platform::WorkspaceNotification& note) {
                                                          if (!note.application) return;
                                                          if (auto self = weak.lock())
                                                            self->applicationTerminated(note.application->pid);
                                                        });
  Hold hold(*registry);
  registry->terminationObserver_ = token;
  return registry;
}

Registry::~Registry() {
  if (terminationObserver_) workspace_.removeObserver(*terminationObserver_);
}

Registry& registry() {
  // Never destroyed: host threads may still use it while the process ends.
  // The holder stays reachable through this pointer, so leak checkers do not
  // count it as lost.
  static std::shared_ptr<Registry>* shared = [] {
    platform::Services& s = platform::services();
    return new std::shared_ptr<Registry>(Registry::create(s.workspace, s.processInfo));
  }();
  return **shared;
}

// --- helpers (lock held) -------------------------------------------------------

std::string Registry::resolveLocked(const std::string& id) const {
  auto it = windowAliases_.find(id);
  return it == windowAliases_.end() ? id : it->second;
}

std::set<std::string> Registry::retainedWindowIds() const {
  std::set<std::string> retained;
  for (const auto& [observationId, observation] : observations_) {
    for (const auto& [windowId, pid] : observation.pids) retained.insert(resolveLocked(windowId));
  }
  for (const auto& [request, ids] : pendingWindowIds_) retained.insert(ids.begin(), ids.end());
  return retained;
}

void Registry::rebuildWindowAliases() {
  windowAliases_.clear();
  // Later identities win a shared key.
  for (const auto& identity : windowIds_) {
    windowAliases_[identity.id] = identity.id;
    if (identity.cgId) windowAliases_[*identity.cgId] = identity.id;
  }
}

void Registry::trimWindowIds() {
  if (windowIds_.size() <= maxWindowIds) return;
  std::set<std::string> retained = retainedWindowIds();
  std::vector<const WindowIdentity*> candidates;
  for (const auto& identity : windowIds_) {
    if (!retained.contains(identity.id)) candidates.push_back(&identity);
  }
  // Least recently seen first; equal stamps keep table order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const WindowIdentity* a, const WindowIdentity* b) { return a->lastSeen < b->lastSeen; });
  std::size_t n = std::min(candidates.size(), windowIds_.size() - maxWindowIds);
  std::set<std::string> victims;
  for (std::size_t i = 0; i < n; ++i) victims.insert(candidates[i]->id);
  std::erase_if(windowIds_, [&](const WindowIdentity& identity) { return victims.contains(identity.id); });
  rebuildWindowAliases();
}

void Registry::applicationTerminated(pid_t pid) {
  Hold hold(*this);
  std::erase_if(windowIds_, [&](const WindowIdentity& identity) { return identity.pid == pid; });
  rebuildWindowAliases();
}

// --- window identities -----------------------------------------------------------

std::string Registry::windowId(const platform::Element& window, pid_t pid, const std::optional<std::string>& preferred,
                               std::uint64_t request) {
  Hold hold(*this);
  ++nextWindowSeen_;
  auto found = std::find_if(windowIds_.begin(), windowIds_.end(), [&](const WindowIdentity& identity) {
    return identity.pid == pid && identity.ref == window;
  });
  if (found != windowIds_.end()) {
    found->lastSeen = nextWindowSeen_;
    if (preferred) {
      found->cgId = preferred;
      rebuildWindowAliases();
    }
    pendingWindowIds_[request].insert(found->id);
    return found->id;
  }

  if (windowIds_.size() >= maxWindowIds) {
    std::set<std::string> retained = retainedWindowIds();
    auto victim = windowIds_.end();
    for (auto it = windowIds_.begin(); it != windowIds_.end(); ++it) {
      if (retained.contains(it->id)) continue;
      if (victim == windowIds_.end() || it->lastSeen < victim->lastSeen) victim = it;
    }
    // With every identity retained the table grows past the bound.
    if (victim != windowIds_.end()) windowIds_.erase(victim);
  }
  ++nextWindowId_;
  std::string id = preferred ? *preferred : "ax" + std::to_string(nextWindowId_);
  pendingWindowIds_[request].insert(id);
  windowIds_.push_back(WindowIdentity{window, pid, id, preferred, nextWindowSeen_});
  rebuildWindowAliases();
  return id;
}

std::string Registry::reportedWindowId(const std::string& id, std::uint64_t request) {
  Hold hold(*this);
  std::string resolved = resolveLocked(id);
  bool known = std::any_of(windowIds_.begin(), windowIds_.end(),
                           [&](const WindowIdentity& identity) { return identity.id == resolved; });
  if (known) pendingWindowIds_[request].insert(resolved);
  return resolved;
}

std::string Registry::publicWindowId(const std::string& id) {
  Hold hold(*this);
  return resolveLocked(id);
}

std::string Registry::windowServerId(const std::string& id) {
  Hold hold(*this);
  std::string resolved = resolveLocked(id);
  for (const auto& identity : windowIds_) {
    if (identity.id == resolved) return identity.cgId ? *identity.cgId : id;
  }
  return id;
}

std::string Registry::scopedWindowId(const std::string& id, const std::optional<std::string>& scope) {
  if (!scope) return id;
  std::string a = publicWindowId(id);
  std::string b = publicWindowId(*scope);
  return a == b ? *scope : id;
}

std::optional<platform::Element> Registry::windowRef(const std::string& id, pid_t pid) {
  Hold hold(*this);
  std::string resolved = resolveLocked(id);
  for (const auto& identity : windowIds_) {
    if (identity.id == resolved && identity.pid == pid) return identity.ref;
  }
  return std::nullopt;
}

std::optional<pid_t> Registry::windowOwner(const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  Hold hold(*this);
  std::string resolved = resolveLocked(*id);
  for (const auto& identity : windowIds_) {
    if (identity.id == resolved) return identity.pid;
  }
  return std::nullopt;
}

void Registry::pruneWindows(pid_t pid, const AXWindowList& list, const std::vector<OnScreenWindow>& windows,
                            std::int64_t& budget, double deadline) {
  if (!list.complete || budget < 1) return;
  Hold hold(*this);
  std::set<std::string> stale;
  for (const auto& identity : windowIds_) {
    if (budget < 1) break;
    if (deadline <= processes_.systemUptime()) break;
    if (identity.pid != pid) continue;
    --budget;
    bool listed = std::any_of(list.items.begin(), list.items.end(),
                              [&](const platform::Element& item) { return item == identity.ref; });
    bool onServer = identity.cgId && std::any_of(windows.begin(), windows.end(), [&](const OnScreenWindow& w) {
                      return w.pid == pid && "w" + std::to_string(w.id) == *identity.cgId;
                    });
    if (!listed && !onServer) stale.insert(identity.id);
  }
  if (stale.empty()) return;
  std::erase_if(windowIds_, [&](const WindowIdentity& identity) { return stale.contains(identity.id); });
  rebuildWindowAliases();
}

// --- observations --------------------------------------------------------------

void Registry::keep(const std::string& observationId, Observation observation) {
  Hold hold(*this);
  observations_.insert_or_assign(observationId, std::move(observation));
}

void Registry::release(const std::string& observationId) {
  Hold hold(*this);
  observations_.erase(observationId);
  trimWindowIds();
}

std::optional<Observation> Registry::observation(const std::string& observationId) {
  Hold hold(*this);
  auto it = observations_.find(observationId);
  if (it == observations_.end()) return std::nullopt;
  return it->second;
}

std::optional<platform::Element> Registry::element(const std::string& observationId, std::int64_t index) {
  Hold hold(*this);
  auto it = observations_.find(observationId);
  if (it == observations_.end() || index < 0 || static_cast<std::uint64_t>(index) >= it->second.refs.size()) {
    return std::nullopt;
  }
  return it->second.refs[static_cast<std::size_t>(index)];
}

// --- requests -------------------------------------------------------------------

void Registry::cancel(std::uint64_t request) {
  Hold hold(*this);
  if (std::find(cancelled_.begin(), cancelled_.end(), request) != cancelled_.end()) return;
  if (cancelled_.size() >= maxCancelled) cancelled_.erase(cancelled_.begin());
  cancelled_.push_back(request);
}

bool Registry::isCancelled(std::uint64_t request) {
  Hold hold(*this);
  return std::find(cancelled_.begin(), cancelled_.end(), request) != cancelled_.end();
}

void Registry::finish(std::uint64_t request) {
  Hold hold(*this);
  std::erase(cancelled_, request);
  pendingWindowIds_.erase(request);
  trimWindowIds();
}

// --- window-read failures ------------------------------------------------------------

bool Registry::canReadWindows(pid_t pid) {
  double now = processes_.systemUptime();
  Hold hold(*this);
  // An entry lives while uptime is strictly before its expiry.
  std::erase_if(windowReadFailures_, [&](const auto& entry) { return entry.second <= now; });
  return !windowReadFailures_.contains(pid);
}

void Registry::failedWindowRead(pid_t pid) {
  double until = processes_.systemUptime() + windowReadFailureSeconds;
  Hold hold(*this);
  windowReadFailures_[pid] = until;
}

Registry::Contents Registry::contents() {
  Hold hold(*this);
  return Contents{windowIds_,          windowAliases_,       cancelled_,   pendingWindowIds_,
                  windowReadFailures_, observations_.size(), nextWindowId_};
}

}  // namespace deskpilot
