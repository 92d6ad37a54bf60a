#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// NSApplicationActivationPolicy values.
inline constexpr int kActivationPolicyRegular = 0;
inline constexpr int kActivationPolicyAccessory = 1;
inline constexpr int kActivationPolicyProhibited = 2;

// A snapshot of an NSRunningApplication.
struct RunningApplication {
  pid_t pid = 0;
  std::optional<std::string> bundleIdentifier{};
  std::optional<std::string> localizedName{};
  // Seconds since 1970-01-01 00:00:00 UTC (launchDate), when known.
  std::optional<double> launchDate{};
  int activationPolicy = kActivationPolicyRegular;
  bool hidden = false;
  bool terminated = false;
  bool active = false;
  // The file-system path of the application's bundle (bundleURL), when it has one.
  std::optional<std::string> bundlePath{};
};

inline constexpr std::string_view NSWorkspaceDidTerminateApplicationNotification =
    "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr std::string_view NSWorkspaceDidActivateApplicationNotification =
    "NSWorkspaceDidActivateApplicationNotification";

// A workspace notification; `application` is what its user information holds
// under NSWorkspaceApplicationKey, when that is a running application.
struct WorkspaceNotification {
  std::string name;
  std::optional<RunningApplication> application{};
};

using ObserverToken = std::uint64_t;

// NSApplicationActivationOptions bits, with the system's numbers.
using NSApplicationActivationOptions = std::uint32_t;
inline constexpr NSApplicationActivationOptions NSApplicationActivateAllWindows = 1 << 0;
inline constexpr NSApplicationActivationOptions NSApplicationActivateIgnoringOtherApps = 1 << 1;

// NSWorkspace: running applications and the notification centre.
class Workspace {
 public:
  virtual ~Workspace() = default;

  virtual std::vector<RunningApplication> runningApplications() = 0;
  // NSRunningApplication runningApplicationWithProcessIdentifier:.
  virtual std::optional<RunningApplication> runningApplication(pid_t pid) = 0;
  // frontmostApplication: the application that receives key events.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;

  // addObserverForName:object:nil queue:nil usingBlock: the block runs on the
  // thread that posts the notification.
  virtual ObserverToken addObserver(std::string_view name, std::function<void(const WorkspaceNotification&)> block) = 0;
  virtual void removeObserver(ObserverToken token) = 0;

  // NSRunningApplication unhide: false when the application did not take it.
  virtual bool unhide(pid_t pid) = 0;
  // NSRunningApplication activateWithOptions:: brings the application's
  // windows forward (all of them with NSApplicationActivateAllWindows, else
  // its front window) and makes it frontmost; false when it did not take it.
  virtual bool activateWithOptions(pid_t pid, NSApplicationActivationOptions options) = 0;
};

}  // namespace platform
