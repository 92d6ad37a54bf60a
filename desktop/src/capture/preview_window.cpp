#include "capture/preview_window.hpp"

#include <string_view>
#include <vector>

#include "core/own_pid.hpp"
#include "platform/window_server.hpp"
#include "reading/ax_reader.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {

using platform::CFValue;

namespace {

constexpr float kValidationTimeoutSeconds = 0.2f;
constexpr double kUniquenessBudgetSeconds = 0.25;
constexpr long kUniquenessWindowLimit = 64;

std::optional<std::string> nonEmptyText(const std::optional<CFValue>& value) {
  if (!value || !value->isString() || value->string().empty()) return std::nullopt;
  return value->string();
}

}  // namespace

std::optional<ValidatedPreviewWindow> validatedPreviewWindow(const Desk& desk, const PreviewWindow& window) {
  platform::Services& s = desk.services;
  if (!s.accessibility.isProcessTrusted() || !s.windowServer.preflightScreenCaptureAccess()) return std::nullopt;
  auto application = s.workspace.runningApplication(window.pid);
  if (!application || application->terminated) return std::nullopt;
  // A reused pid has another start time.
  if (!isSameProcess(s.processInfo, window.pid, window.processStart)) return std::nullopt;
  auto entry = windowInfo(desk, window.windowId, false);
  if (!entry || entry->id != window.captureWindowId || entry->pid != window.pid) return std::nullopt;
  if (window.pid == ownPid()) return std::nullopt;

  (void)s.accessibility.setMessagingTimeout(window.ref, kValidationTimeoutSeconds);
  static const std::vector<std::string> kNames{"AXPosition", "AXSize", "AXTitle"};
  AXReader reader(s.accessibility, s.processInfo);
  auto values = reader.readAttributes(window.ref, kNames, std::nullopt);
  if (!values) return std::nullopt;
  auto axFrame = frame((*values)[0], (*values)[1]);
  if (!axFrame || !near(*axFrame, entry->bounds)) return std::nullopt;

  auto axTitle = nonEmptyText((*values)[2]);
  if (axTitle && entry->title == axTitle) return ValidatedPreviewWindow{entry->bounds, *axTitle, *application};
  // Titles that do not agree only pass when no other window could be meant.
  if (!hasUniquePreviewFrame(desk, window, *entry)) return std::nullopt;
  std::string title = axTitle ? *axTitle : entry->title.value_or("");
  return ValidatedPreviewWindow{entry->bounds, std::move(title), *application};
}

bool hasUniquePreviewFrame(const Desk& desk, const PreviewWindow& window, const OnScreenWindow& entry) {
  platform::Services& s = desk.services;
  auto list = s.windowServer.copyWindowInfo(kAllWindowListOptions, platform::kCGNullWindowID);
  if (!list || !list->isArray()) return false;
  std::vector<std::uint32_t> sameFrame;
  for (const CFValue& item : list->array()) {
    auto w = normalWindow(desk.cursors, item);
    if (w && w->pid == window.pid && near(w->bounds, entry.bounds)) sameFrame.push_back(w->id);
  }
  if (sameFrame.size() != 1 || sameFrame[0] != window.captureWindowId) return false;

  AXReader reader(s.accessibility, s.processInfo);
  Budget budget = DesktopReadBudget{reader.uptime() + kUniquenessBudgetSeconds};
  platform::Element application = s.accessibility.createApplication(window.pid);
  ElementList windows = reader.elements(application, "AXWindows", kUniquenessWindowLimit, budget);
  if (windows.unread) return false;
  if (windows.total != static_cast<long>(windows.items.size())) return false;
  std::vector<platform::Element> candidates =
      windows.total == 0 ? reader.mainAndFocusedWindows(application, window.pid, budget) : std::move(windows.items);

  static const std::vector<std::string> kFrame{"AXPosition", "AXSize"};
  bool found = false;
  for (const platform::Element& candidate : candidates) {
    auto values = reader.readAttributes(candidate, kFrame, budget);
    if (!values) return false;
    auto f = frame((*values)[0], (*values)[1]);
    if (!f) return false;
    if (!near(*f, entry.bounds)) continue;
    if (!(candidate == window.ref) || found) return false;
    found = true;
  }
  if (!found) return false;
  // The list must not have changed while it was read.
  auto count = reader.budgeted(application, budget,
                               [&] { return s.accessibility.getAttributeValueCount(application, "AXWindows"); });
  return count && *count == windows.total;
}

}  // namespace deskpilot
