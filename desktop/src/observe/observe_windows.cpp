// The first half of an observation: the window lists, their matching into
// window records with stable ids, and the reasons for every window not read.
#include <algorithm>

#include "core/app_focused_element.hpp"
#include "observe/foreground_window.hpp"
#include "observe/observe.hpp"
#include "observe/observe_run.hpp"
#include "platform/window_server.hpp"
#include "reading/clip.hpp"
#include "reading/window_list.hpp"

namespace deskpilot::observing {

using platform::AXError;
using platform::CFValue;
using platform::Element;

namespace {

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

constexpr std::string_view kSafari = "com.apple.Safari";
constexpr std::string_view kChrome = "com.google.Chrome";

}  // namespace

Run::Run(const Desk& desk, const ObserveRequest& request, std::uint64_t requestId)
    : desk_(desk),
      request_(request),
      requestId_(requestId),
      reader_(desk.services.accessibility, desk.services.processInfo) {}

bool Run::cancelled() { return desk_.registry.isCancelled(requestId_); }

bool Run::deadlinePassed() const { return budget_ && budget_->deadline <= now(); }

void Run::listWindows() {
  auto list = desk_.services.windowServer.copyWindowInfo(kAllWindowListOptions, platform::kCGNullWindowID);
  std::vector<CFValue> entries;
  if (list && list->isArray() &&
      std::all_of(list->array().begin(), list->array().end(), [](const CFValue& e) { return e.isDictionary(); })) {
    entries = list->array();
  }
  for (const auto& entry : entries) {
    const CFValue* on = entry.find(platform::kCGWindowIsOnscreen);
    if (!on || !on->isBoolean() || !on->boolean()) continue;
    if (auto w = normalWindow(desk_.cursors, entry)) {
      onScreenIds_.insert(w->id);
      onScreen_.push_back(std::move(*w));
    }
  }
  for (const auto& entry : entries) {
    if (auto w = normalWindow(desk_.cursors, entry)) all_.push_back(std::move(*w));
  }
  for (const auto& w : all_) {
    if (!onScreenIds_.contains(w.id)) offScreenPids_.insert(w.pid);
  }
}

// --- foreground window ----------------------------------------------------------

std::pair<std::optional<std::string>, bool> Run::foregroundWindow() {
  return deskpilot::foregroundWindow(desk_, reader_, onScreen_, systemWide_, budget_);
}

// --- accessibility windows of one application ------------------------------------

const std::optional<std::vector<AXWindowCandidate>>& Run::candidates(pid_t pid) {
  auto it = candidateCache_.find(pid);
  if (it != candidateCache_.end()) return it->second;
  // Every early exit leaves "nothing" in the cache.
  candidateCache_[pid] = std::nullopt;
  auto list = readCandidates(pid);
  auto& slot = candidateCache_[pid];
  slot = std::move(list);
  return slot;
}

std::optional<std::vector<AXWindowCandidate>> Run::readCandidates(pid_t pid) {
  if (!desk_.registry.canReadWindows(pid)) return std::nullopt;
  Budget appBudget;
  if (budget_) {
    double start = now();
    double deadline = std::min(start + kApplicationSeconds, budget_->deadline);
    if (deadline <= start) return std::nullopt;
    appBudget = DesktopReadBudget{deadline};
  }
  auto& ax = desk_.services.accessibility;
  Element app = ax.createApplication(pid);
  (void)ax.setMessagingTimeout(app, kApplicationTimeout);

  auto notReported = [&](AXError e) {
    if (!(appBudget && e == AXError::CannotComplete)) desk_.registry.failedWindowRead(pid);
    reasons_.push_back("An app did not report AXWindows (pid " + std::to_string(pid) + ", AX error " +
                       std::to_string(platform::code(e)) + ")");
  };

  std::vector<Element> windows;
  long count = 0;
  bool accepted = false;
  for (int attempt = 0; attempt < 2 && !accepted; ++attempt) {
    if (desk_.registry.isCancelled(requestId_)) return std::nullopt;
    auto counted = reader_.budgeted(app, appBudget, [&] { return ax.getAttributeValueCount(app, "AXWindows"); });
    if (!counted) {
      notReported(counted.error());
      return std::nullopt;
    }
    count = *counted;
    windows.clear();
    long wanted = std::min(count, kMaxWindowValues);
    if (count >= 1) {
      auto values =
          reader_.budgeted(app, appBudget, [&] { return ax.copyAttributeValues(app, "AXWindows", 0, wanted); });
      if (!values) {
        notReported(values.error());
        return std::nullopt;
      }
      if (values->isArray()) {
        for (const auto& v : values->array()) {
          if (v.isElement()) windows.push_back(v.element());
        }
      }
    }
    auto recount = reader_.budgeted(app, appBudget, [&] { return ax.getAttributeValueCount(app, "AXWindows"); });
    if (!recount && appBudget) {
      notReported(recount.error());
      return std::nullopt;
    }
    accepted = recount && *recount == count && static_cast<long>(windows.size()) == std::max(0L, wanted);
  }
  if (!accepted) {
    desk_.registry.failedWindowRead(pid);
    reasons_.push_back("An app's window list changed while it was read (pid " + std::to_string(pid) + ")");
    return std::nullopt;
  }

  if (windows.empty() || offScreenPids_.contains(pid)) {
    for (auto& w : reader_.mainAndFocusedWindows(app, pid, appBudget)) {
      if (std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(std::move(w));
    }
  }
  bool complete = count >= 1 ? count <= kMaxWindowValues : windows.empty();

  double pruneStart = now();
  desk_.registry.pruneWindows(pid, AXWindowList{windows, complete}, all_, pruneAllowance_, pruneStart + pruneTime_);
  pruneTime_ -= now() - pruneStart;

  static const std::vector<std::string> kNames{"AXPosition", "AXSize", "AXTitle", "AXMinimized"};
  std::vector<AXWindowCandidate> out;
  std::size_t n = std::min(kMaxCandidateWindows, windows.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (desk_.registry.isCancelled(requestId_)) return std::nullopt;
    std::vector<std::optional<CFValue>> v(kNames.size());
    if (auto read = reader_.readAttributes(windows[i], kNames, appBudget)) {
      v = std::move(*read);
    } else if (appBudget) {
      return std::nullopt;
    }
    AXWindowCandidate c;
    c.ref = windows[i];
    c.frame = frame(v[0], v[1]);
    if (v[2] && v[2]->isString()) c.title = v[2]->string();
    c.minimized = v[3] && v[3]->isBoolean() && v[3]->boolean();
    out.push_back(std::move(c));
  }
  return out;
}

// --- first pass: window-server windows -----------------------------------------------

bool Run::firstPass(std::vector<WindowRow>& rows) {
  const std::string& kind = request_.scope.kind;
  for (const auto& w : all_) {
    if (cancelled()) return false;
    std::string sid = serverWindowId(w.id);
    bool taken = false;
    if (kind == kScopeDesktop) {
      taken = true;
    } else if (kind == kScopeForegroundWindow) {
      taken = foreground_ && desk_.registry.publicWindowId(sid) == *foreground_;
    } else if (request_.scope.windowId && *request_.scope.windowId == sid) {
      taken = true;
    } else {
      taken = scopeOwner_ && *scopeOwner_ == w.pid;
    }
    if (!taken) continue;

    bool onScreen = onScreenIds_.contains(w.id);
    const auto& list = candidates(w.pid);
    WindowRow row{w, std::nullopt, std::nullopt, {}};
    if (!list) {
      row.reason = std::string(kReasonNoWindowList);
    } else {
      std::optional<AXWindowCandidate> chosenByRef;
      if (auto known = desk_.registry.windowRef(sid, w.pid)) {
        auto it = std::find_if(list->begin(), list->end(), [&](const AXWindowCandidate& c) { return c.ref == *known; });
        if (it != list->end()) chosenByRef = *it;
      }
      if (chosenByRef) {
        row.candidate = std::move(chosenByRef);
      } else {
        std::vector<const AXWindowCandidate*> frameMatches;
        for (const auto& c : *list) {
          if (c.frame && near(*c.frame, w.bounds)) frameMatches.push_back(&c);
        }
        std::vector<const OnScreenWindow*> sameFrame;
        for (const auto& other : all_) {
          if (other.pid == w.pid && near(other.bounds, w.bounds)) sameFrame.push_back(&other);
        }
        std::vector<const AXWindowCandidate*> chosen;
        if (frameMatches.size() == 1 && sameFrame.size() < 2) {
          chosen = frameMatches;
        } else if (frameMatches.empty() && sameFrame.size() < 2) {
          // nothing chosen yet
        } else {
          for (const auto* c : frameMatches) {
            if (c->title && w.title && *c->title == *w.title) chosen.push_back(c);
          }
        }
        // A private Safari window on another Space carries a longer title
        // in the accessibility tree than in the window list.
        if (chosen.empty() && !onScreen && nonEmpty(w.title)) {
          auto app = desk_.services.workspace.runningApplication(w.pid);
          if (app && app->bundleIdentifier == kSafari) {
            std::string key = *w.title + ", Private Browsing";
            std::vector<const AXWindowCandidate*> keyed;
            for (const auto* c : frameMatches) {
              if (c->title && *c->title == key) keyed.push_back(c);
            }
            bool othersDiffer = std::all_of(sameFrame.begin(), sameFrame.end(), [&](const OnScreenWindow* o) {
              return o->id == w.id || (nonEmpty(o->title) && *o->title != *w.title && *o->title != key);
            });
            if (keyed.size() == 1 && othersDiffer) chosen = keyed;
          }
        }
        if (chosen.size() == 1) {
          row.candidate = *chosen[0];
        } else if (chosen.size() >= 2) {
          row.reason = std::string(kReasonSharedFrame);
        } else {
          row.reason = std::string(frameMatches.empty() ? kReasonNoMatch : kReasonSharedFrame);
        }
      }
    }

    if (row.candidate) {
      row.id = desk_.registry.windowId(row.candidate->ref, w.pid, sid, requestId_);
    } else if (onScreen || row.reason == kReasonSharedFrame) {
      row.id = desk_.registry.reportedWindowId(sid, requestId_);
    } else {
      bool listed = false;
      if (nonEmpty(w.title)) {
        if (!candidates(w.pid)) {
          listed = true;
        } else {
          auto app = desk_.services.workspace.runningApplication(w.pid);
          listed = app && app->hidden;
        }
      }
      if (!listed) continue;
      row.id = desk_.registry.reportedWindowId(sid, requestId_);
    }
    rows.push_back(std::move(row));
  }
  return true;
}

// --- window records ------------------------------------------------------------

void Run::appendWindow(std::string id, pid_t pid, const std::optional<Rect>& bounds,
                       const std::optional<std::string>& title, const std::optional<Element>& element, bool onScreen,
                       bool minimized, const std::optional<std::string>& reason) {
  if (isWindowScope() && request_.scope.windowId) id = *request_.scope.windowId;
  std::int64_t limit = request_.maxStringCodeUnits;
  auto app = desk_.services.workspace.runningApplication(pid);
  bool hidden = app && app->hidden;
  std::string appId = "pid:" + std::to_string(pid);
  if (app && app->bundleIdentifier) {
    auto clipped = clipText(*app->bundleIdentifier, limit, truncated_);
    appId = clipped.as_string();
  }
  apps_[appId] =
      app && app->localizedName ? clipText(*app->localizedName, limit, truncated_) : support::json::Value(nullptr);

  if (reason) {
    reasons_.push_back(*reason);
    ++unreadWindows_;
  }
  bool read = false;
  bool stateReason = false;
  if (element) {
    read = isWindowScope() || (onScreen && !minimized && !hidden);
    stateReason = !read;
  } else {
    stateReason = minimized || hidden || !onScreen;
  }
  if (stateReason) {
    reasons_.emplace_back(minimized ? kReasonMinimized : hidden ? kReasonHidden : kReasonOffScreen);
    if (!reason) ++unreadWindows_;
  }

  support::json::Object record{
      {"windowId", id},
      {"appId", appId},
      {"title", title ? clipText(*title, limit, truncated_) : support::json::Value(nullptr)},
      {"bounds", json(bounds)},
      {"minimized", minimized},
      {"hidden", hidden},
  };
  if (!onScreen) record.insert_or_assign("offScreen", true);
  windows_.emplace_back(std::move(record));
  observation_.pids[id] = pid;
  // Every owner's start time, so that a later call can tell its process
  // from one that took over the pid.
  if (!observation_.processStarts.contains(pid)) {
    if (auto start = ProcessStartTime::read(desk_.services.processInfo, pid)) observation_.processStarts[pid] = *start;
  }
  if (!element) return;

  if (!onScreen && !minimized && app && !hidden && app->bundleIdentifier == kSafari) offSpaceSafari_.insert(id);
  if (isWindowScope() && app && !hidden && !minimized && !onScreen && app->bundleIdentifier == kChrome) {
    // Wakes a browser whose window sits on another Space; the answer does
    // not matter.
    auto& ax = desk_.services.accessibility;
    Element appElement = ax.createApplication(pid);
    (void)ax.setMessagingTimeout(appElement, 0.25f);
    (void)ax.copyAttributeValue(appElement, "AXRole");
  }
  observation_.windows[id] = *element;
  if (read) queue_.push_back(WalkEntry{*element, std::nullopt, 0, id, "AXWindow"});
  if (isDesktopScope()) return;
  if (!minimized && !hidden) {
    auto [code, focused] = appFocusedElement(desk_.services.accessibility, pid);
    (void)code;
    if (focused) observation_.appFocused[id] = *focused;
  }
}

// --- second pass: windows only the Accessibility API reports ---------------------------

bool Run::secondPass() {
  std::vector<pid_t> pids;
  for (const auto& app : desk_.services.workspace.runningApplications()) pids.push_back(app.pid);
  for (const auto& w : all_) pids.push_back(w.pid);
  std::sort(pids.begin(), pids.end());
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());

  for (pid_t pid : pids) {
    auto app = desk_.services.workspace.runningApplication(pid);
    if (!app || app->activationPolicy != platform::kActivationPolicyRegular) continue;
    bool taken = isDesktopScope() || (isWindowScope() && desk_.registry.windowOwner(request_.scope.windowId) == pid);
    if (!taken) continue;
    if (cancelled()) return false;
    if (deadlinePassed()) return true;
    const auto& list = candidates(pid);
    if (!list) {
      reasons_.emplace_back(kReasonExistenceUnknown);
      continue;
    }
    std::vector<AXWindowCandidate> copy = *list;
    for (const auto& c : copy) {
      if (isKnownWindowElement(observation_.windows, c)) continue;
      std::string id = desk_.registry.windowId(c.ref, pid, std::nullopt, requestId_);
      if (isWindowScope() &&
          !(request_.scope.windowId && desk_.registry.publicWindowId(*request_.scope.windowId) == id)) {
        continue;
      }
      appendWindow(id, pid, c.frame, c.title, c.ref, false, c.minimized, std::nullopt);
    }
  }
  return true;
}

}  // namespace deskpilot::observing
