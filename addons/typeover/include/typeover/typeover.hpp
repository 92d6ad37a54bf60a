#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace typeover {

// The pasteboard type that marks pasted text as transient, so clipboard
// managers leave it out of their history.
inline constexpr std::string_view TRANSIENT_TYPE = "org.nspasteboard.TransientType";

// How long the user's pasteboard stays replaced after a paste.
inline constexpr double kRestoreDelaySeconds = 0.6;

enum class PasteResult { Pasted, KeyPressFailed, FocusChanged, NoPasteKey };

// The text the host sees for a paste result.
std::string_view pasteResultText(PasteResult result);

struct FocusCapture {
  std::int32_t token = 0;
  bool ownApp = false;
};

// The focus token after `token`: 2147483647 is followed by 1, so 0 never
// names a capture.
std::int32_t nextFocusToken(std::int32_t token);

// The paste helper's state and operations. Every call must come from the main
// thread; the delayed restore and the workspace observers run there too, so
// nothing here is locked.
class Typeover {
 public:
  explicit Typeover(platform::Services& services);
  Typeover(const Typeover&) = delete;
  Typeover& operator=(const Typeover&) = delete;

  std::optional<FocusCapture> captureFocus();
  PasteResult paste(std::u16string_view text, std::int32_t token);
  void restorePending();
  void watchApps(bool enabled);

 private:
  void clearTarget();
  bool focusUnchanged(std::int32_t token);
  void prepareApp(const std::optional<platform::RunningApplication>& app);
  std::vector<platform::PasteboardItem> copyItems();

  platform::Services& services_;
  std::int32_t focusToken_ = 0;
  std::optional<platform::Element> targetField_;
  pid_t targetPid_ = 0;
  std::optional<std::vector<platform::PasteboardItem>> pendingRestore_;
  long pendingChangeCount_ = 0;
  std::uint64_t pasteGeneration_ = 0;
  std::optional<std::set<pid_t>> preparedPids_;
  std::optional<std::map<pid_t, int>> prepareTimeouts_;
  std::optional<platform::ObserverToken> activateObserver_;
  std::optional<platform::ObserverToken> terminateObserver_;
};

}  // namespace typeover
