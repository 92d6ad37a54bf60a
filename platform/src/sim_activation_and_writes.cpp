#include <algorithm>

#include "platform/sim/desktop.hpp"

// The simulated desktop's frontmost application, scripted attribute-write
// answers and delayed main-queue tasks.
namespace platform::sim {

void Desktop::activateApplication(pid_t pid) {
  WorkspaceNotification note{std::string(NSWorkspaceDidActivateApplicationNotification), std::nullopt};
  {
    std::scoped_lock lock(mutex_);
    auto it = std::find_if(apps_.begin(), apps_.end(), [&](const RunningApplication& a) { return a.pid == pid; });
    if (it == apps_.end()) return;
    for (auto& a : apps_) a.active = a.pid == pid;
    note.application = *it;
  }
  postWorkspaceNotification(note);
}

std::optional<RunningApplication> Desktop::frontmostApplication() {
  std::scoped_lock lock(mutex_);
  for (const auto& a : apps_) {
    if (a.active) return a;
  }
  return std::nullopt;
}

void Desktop::setWriteAnswers(ElementId element, const std::string& name, std::vector<AXError> answers) {
  std::scoped_lock lock(mutex_);
  writeAnswers_[{element, name}] = std::deque<AXError>(answers.begin(), answers.end());
}

std::vector<AttributeWrite> Desktop::writes() const {
  std::scoped_lock lock(mutex_);
  return writes_;
}

void Desktop::clearWrites() {
  std::scoped_lock lock(mutex_);
  writes_.clear();
}

void Desktop::afterMain(double seconds, std::function<void()> task) {
  if (seconds <= 0) {
    asyncMain(std::move(task));
    return;
  }
  double deadline;
  bool real;
  {
    std::scoped_lock lock(mutex_);
    deadline = nowLocked() + seconds;
    real = !virtualNow_.has_value();
  }
  timer_->schedule(deadline, std::move(task), real);
}

}  // namespace platform::sim
