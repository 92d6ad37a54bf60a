#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/menu_policy.hpp"
#include "core/desk.hpp"
#include "core/observation.hpp"
#include "core/on_screen_window.hpp"
#include "core/request_records.hpp"
#include "observe/ax_window_candidate.hpp"
#include "observe/observe.hpp"
#include "observe/walk_rules.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

namespace deskpilot::observing {

// Reason texts of an observation.
inline constexpr std::string_view kReasonNoWindowList = "An app did not report its windows";
inline constexpr std::string_view kReasonExistenceUnknown =
    "An app did not report its windows; window existence is unknown";
inline constexpr std::string_view kReasonSharedFrame =
    "Windows of one app share a frame and title, so their controls were not read";
inline constexpr std::string_view kReasonNoMatch = "A window has no matching accessibility window";
inline constexpr std::string_view kReasonForegroundShared =
    "The foreground window shares its frame and title with another window of its app";
inline constexpr std::string_view kReasonMinimized = "A window is minimized";
inline constexpr std::string_view kReasonHidden = "An app is hidden";
inline constexpr std::string_view kReasonOffScreen = "A window is not on the current screen";
inline constexpr std::string_view kReasonElementsSilent = "Some elements did not answer";
inline constexpr std::string_view kReasonWindowSilent = "A window's accessibility controls did not answer";
inline constexpr std::string_view kReasonOutOfTime =
    "The desktop accessibility read ran out of time; some windows or elements were omitted";
inline constexpr std::string_view kFocusNotReported = "No focused element was reported";
inline constexpr std::string_view kFocusNoTime = "The desktop read did not have time to check focus";

// Time limits, seconds of uptime.
inline constexpr double kDesktopSeconds = 3.0;
inline constexpr double kApplicationSeconds = 0.35;
inline constexpr double kFocusNeedsSeconds = 1.0;
inline constexpr float kSystemWideTimeout = 1.0f;
inline constexpr float kApplicationTimeout = 1.0f;
// Window values copied per application, and windows given attributes.
inline constexpr long kMaxWindowValues = 1024;
inline constexpr std::size_t kMaxCandidateWindows = 64;
// Bytes charged per admitted element beyond its own JSON.
inline constexpr std::int64_t kElementOverheadBytes = 192;
inline constexpr int kMaxFocusClimb = 64;

// The state of one observe call.
class Run {
 public:
  Run(const Desk& desk, const ObserveRequest& request, std::uint64_t requestId);

  support::json::Value run();

 private:
  // --- windows -------------------------------------------------------
  void listWindows();
  std::pair<std::optional<std::string>, bool> foregroundWindow();
  // Each of these answers false when it found the request cancelled.
  bool firstPass(std::vector<WindowRow>& rows);
  const std::optional<std::vector<AXWindowCandidate>>& candidates(pid_t pid);
  std::optional<std::vector<AXWindowCandidate>> readCandidates(pid_t pid);
  void appendWindow(std::string id, pid_t pid, const std::optional<Rect>& bounds,
                    const std::optional<std::string>& title, const std::optional<platform::Element>& element,
                    bool onScreen, bool minimized, const std::optional<std::string>& reason);
  bool secondPass();

  // --- elements ------------------------------------------------------
  bool walk();
  void addForegroundMenus();
  void markOffSpaceSafari(const WalkEntry& entry, std::int64_t index, const std::string& role);
  support::json::Value focus();
  support::json::Value result(support::json::Value focusObject);

  bool cancelled();
  bool deadlinePassed() const;
  double now() const { return reader_.uptime(); }
  bool isWindowScope() const { return request_.scope.kind == kScopeWindow; }
  bool isDesktopScope() const { return request_.scope.kind == kScopeDesktop; }

  const Desk& desk_;
  const ObserveRequest& request_;
  std::uint64_t requestId_;
  AXReader reader_;
  Budget budget_;
  platform::Element systemWide_;

  std::vector<OnScreenWindow> onScreen_;
  std::set<std::uint32_t> onScreenIds_;
  std::vector<OnScreenWindow> all_;
  std::set<pid_t> offScreenPids_;
  std::map<pid_t, std::optional<std::vector<AXWindowCandidate>>> candidateCache_;
  std::int64_t pruneAllowance_ = 128;
  double pruneTime_ = 0.01;
  std::optional<std::string> foreground_;
  std::optional<pid_t> scopeOwner_;

  std::map<std::string, support::json::Value> apps_;
  support::json::Array windows_;
  std::vector<std::string> reasons_;
  std::int64_t unreadWindows_ = 0;
  bool truncated_ = false;
  std::set<std::string> offSpaceSafari_;
  std::vector<WalkEntry> queue_;
  Observation observation_;
  std::unique_ptr<MenuPolicy> menus_;

  VisitedElements visited_;
  std::vector<platform::Element> refs_;
  support::json::Array elements_;
  std::string elementText_;  // where each element is written before it is kept
  std::int64_t usedBytes_ = 0;
};

// Byte length of the compact JSON of a value; 0 when it cannot be written.
// Measured without writing it.
std::int64_t jsonSize(const support::json::Value& value);

}  // namespace deskpilot::observing
