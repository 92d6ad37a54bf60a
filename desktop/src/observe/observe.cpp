#include "observe/observe.hpp"

#include "core/envelope.hpp"
#include "observe/observe_run.hpp"

namespace deskpilot {

bool isRunnableObserveRequest(const ObserveRequest& request) {
  // Other scope kinds are refused rather than half-served.
  const std::string& kind = request.scope.kind;
  bool known = kind == kScopeDesktop || kind == kScopeWindow || kind == kScopeForegroundWindow;
  return known && request.maxStringCodeUnits >= 1;
}

support::json::Value observe(const Desk& desk, const ObserveRequest& request, std::uint64_t requestId) {
  if (!desk.services.accessibility.isProcessTrusted()) return accessibilityMissing();
  observing::Run run(desk, request, requestId);
  return run.run();
}

namespace observing {

support::json::Value Run::run() {
  if (cancelled()) return cancelledResult();
  if (isDesktopScope()) budget_ = DesktopReadBudget{now() + kDesktopSeconds};
  auto& ax = desk_.services.accessibility;
  systemWide_ = ax.createSystemWide();
  (void)ax.setMessagingTimeout(systemWide_, kSystemWideTimeout);
  listWindows();
  auto [foreground, ambiguous] = foregroundWindow();
  foreground_ = std::move(foreground);
  scopeOwner_ = desk_.registry.windowOwner(request_.scope.windowId);

  std::vector<WindowRow> rows;
  if (!firstPass(rows)) return cancelledResult();
  if (foreground_) foreground_ = desk_.registry.publicWindowId(*foreground_);
  if (ambiguous) reasons_.emplace_back(kReasonForegroundShared);
  std::vector<WindowRow> kept = windowsInScope(desk_.registry, rows, request_, foreground_);

  menus_ = std::make_unique<MenuPolicy>(reader_, desk_.registry, requestId_, std::nullopt, budget_);
  for (const auto& item : kept) {
    if (cancelled()) return cancelledResult();
    std::optional<std::string> title =
        item.candidate && item.candidate->title ? item.candidate->title : item.window.title;
    std::optional<platform::Element> element;
    if (item.candidate) element = item.candidate->ref;
    appendWindow(item.id, item.window.pid, item.window.bounds, title, element, onScreenIds_.contains(item.window.id),
                 item.candidate && item.candidate->minimized, item.reason);
  }
  if (!secondPass() || !walk()) return cancelledResult();
  support::json::Value focusObject = focus();
  return result(std::move(focusObject));
}

}  // namespace observing

}  // namespace deskpilot
