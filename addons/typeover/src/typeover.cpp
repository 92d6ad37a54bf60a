#include "typeover/typeover.hpp"

#include <unistd.h>

#include <limits>

#include "typeover/keyboard_app.hpp"
#include "typeover/paste_key.hpp"

namespace typeover {

namespace {

// After this many "cannot complete" answers an application is left alone.
constexpr int kPrepareTries = 3;

}  // namespace

std::string_view pasteResultText(PasteResult result) {
  switch (result) {
    case PasteResult::Pasted:
      return "pasted";
    case PasteResult::KeyPressFailed:
      return "key-press-failed";
    case PasteResult::FocusChanged:
      return "focus-changed";
    case PasteResult::NoPasteKey:
      return "no-paste-key";
  }
  return "";
}

std::int32_t nextFocusToken(std::int32_t token) {
  return token == std::numeric_limits<std::int32_t>::max() ? 1 : token + 1;
}

Typeover::Typeover(platform::Services& services) : services_(services) {}

void Typeover::clearTarget() {
  targetField_.reset();
  targetPid_ = 0;
}

std::optional<FocusCapture> Typeover::captureFocus() {
  auto& ax = services_.accessibility;
  clearTarget();
  focusToken_ = nextFocusToken(focusToken_);
  if (auto app = copyKeyboardApp(services_)) {
    if (auto focused = copyElement(ax, app->element, "AXFocusedUIElement")) {
      if (isEditableText(ax, *focused)) {
        targetField_ = *focused;
        targetPid_ = app->pid;
      }
    } else if (!isCodeEditor(services_.workspace, app->pid)) {
      // Some applications only build their accessibility tree when asked to.
      (void)ax.setAttributeValue(app->element, "AXManualAccessibility", platform::CFValue(true));
    }
  }
  if (!targetField_) return std::nullopt;
  return FocusCapture{focusToken_, targetPid_ == getpid()};
}

bool Typeover::focusUnchanged(std::int32_t token) {
  if (token == 0 || token != focusToken_ || !targetField_) return false;
  auto app = copyKeyboardApp(services_);
  if (!app || app->pid != targetPid_) return false;
  auto focused = copyElement(services_.accessibility, app->element, "AXFocusedUIElement");
  return focused && *focused == *targetField_;
}

std::vector<platform::PasteboardItem> Typeover::copyItems() {
  std::vector<platform::PasteboardItem> copies;
  for (const auto& item : services_.pasteboard.pasteboardItems()) {
    platform::PasteboardItem copy;
    for (const auto& type : item.types()) {
      if (auto data = item.dataForType(type)) copy.setDataForType(std::move(*data), type);
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

PasteResult Typeover::paste(std::u16string_view text, std::int32_t token) {
  if (!focusUnchanged(token)) return PasteResult::FocusChanged;
  auto key = findPasteKey(services_.textInputSources);
  if (!key) return PasteResult::NoPasteKey;
  restorePending();
  pendingRestore_ = copyItems();
  auto& pasteboard = services_.pasteboard;
  pasteboard.clearContents();
  pasteboard.setString(text, platform::NSPasteboardTypeString);
  pasteboard.setData(platform::PasteboardData{}, TRANSIENT_TYPE);
  pendingChangeCount_ = pasteboard.changeCount();
  bool pressed = pressCommand(services_.events, *key);
  std::uint64_t generation = ++pasteGeneration_;
  services_.dispatch.afterMain(kRestoreDelaySeconds, [this, generation] {
    // A newer paste owns the saved contents now.
    if (pasteGeneration_ == generation) restorePending();
  });
  return pressed ? PasteResult::Pasted : PasteResult::KeyPressFailed;
}

void Typeover::restorePending() {
  if (!pendingRestore_) return;
  auto& pasteboard = services_.pasteboard;
  // Someone else wrote to the pasteboard since the paste: theirs stays.
  if (pasteboard.changeCount() == pendingChangeCount_) {
    pasteboard.clearContents();
    if (!pendingRestore_->empty()) pasteboard.writeObjects(*pendingRestore_);
  }
  pendingRestore_.reset();
}

void Typeover::watchApps(bool enabled) {
  auto& workspace = services_.workspace;
  if (!enabled) {
    if (activateObserver_) workspace.removeObserver(*activateObserver_);
    if (terminateObserver_) workspace.removeObserver(*terminateObserver_);
    activateObserver_.reset();
    terminateObserver_.reset();
    if (preparedPids_) preparedPids_->clear();
    if (prepareTimeouts_) prepareTimeouts_->clear();
    return;
  }
  if (activateObserver_) return;
  if (!preparedPids_) preparedPids_.emplace();
  if (!prepareTimeouts_) prepareTimeouts_.emplace();
  // The observers run on the main queue, like every other use of the state.
  auto onMain = [this](std::function<void(const platform::WorkspaceNotification&)> block) {
    return [this, block](const platform::WorkspaceNotification& note) {
      if (services_.dispatch.isMainThread()) {
        block(note);
      } else {
        services_.dispatch.asyncMain([block, note] { block(note); });
      }
    };
  };
  activateObserver_ = workspace.addObserver(
      platform::NSWorkspaceDidActivateApplicationNotification,
      onMain([this](const platform::WorkspaceNotification& note) { prepareApp(note.application); }));
  terminateObserver_ = workspace.addObserver(platform::NSWorkspaceDidTerminateApplicationNotification,
                                             onMain([this](const platform::WorkspaceNotification& note) {
                                               if (!note.application) return;
                                               if (preparedPids_) preparedPids_->erase(note.application->pid);
                                               if (prepareTimeouts_) prepareTimeouts_->erase(note.application->pid);
                                             }));
  prepareApp(workspace.frontmostApplication());
}

void Typeover::prepareApp(const std::optional<platform::RunningApplication>& app) {
  auto& ax = services_.accessibility;
  if (!app || app->pid == getpid()) return;
  if (preparedPids_ && preparedPids_->contains(app->pid)) return;
  if (!ax.isProcessTrusted() || isCodeEditor(services_.workspace, app->pid)) return;
  platform::Element element = ax.createApplication(app->pid);
  if (!element) return;
  (void)ax.setMessagingTimeout(element, kMessagingTimeout);
  auto result = ax.setAttributeValue(element, "AXManualAccessibility", platform::CFValue(true));
  if (!result && result.error() == platform::AXError::CannotComplete) {
    // A busy application gets another chance at its next activation.
    if (prepareTimeouts_ && ++(*prepareTimeouts_)[app->pid] < kPrepareTries) return;
  }
  if (preparedPids_) preparedPids_->insert(app->pid);
}

}  // namespace typeover
