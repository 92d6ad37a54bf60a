#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/sim/desktop.hpp"

// The simulated desktop's frontmost application, scripted attribute-write
// answers and the values written, delayed main-queue tasks and the event
// stream's way to the monitors.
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

void Desktop::toMonitors(const EventRecord& event, std::int16_t subtype, std::optional<bool> toThisApplication) {
  bool local = toThisApplication.value_or(false);
  if (!toThisApplication) {
    auto front = frontmostApplication();
    local = front && front->pid == getpid();
  }
  AppKitEvent appKit;
  appKit.type = static_cast<std::uint32_t>(event.type);
  appKit.subtype = subtype;
  appKit.timestamp = static_cast<double>(event.timestamp) / 1e9;
  // The monitors see a copy: the poster's event stays the poster's.
  appKit.cgEvent = events_.eventFrom(event);
  eventMonitors_.deliver(appKit, local);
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

void Desktop::setValueCreationFails(CFValue::Kind kind, bool fails) {
  std::scoped_lock lock(mutex_);
  if (fails) {
    failingValueKinds_.insert(kind);
  } else {
    failingValueKinds_.erase(kind);
  }
}

std::optional<CFValue> Desktop::createPointValue(Point point) {
  std::scoped_lock lock(mutex_);
  if (failingValueKinds_.contains(CFValue::Kind::Point)) return std::nullopt;
  return CFValue(point);
}

std::optional<CFValue> Desktop::createSizeValue(Size size) {
  std::scoped_lock lock(mutex_);
  if (failingValueKinds_.contains(CFValue::Kind::Size)) return std::nullopt;
  return CFValue(size);
}

void Desktop::afterMain(double seconds, std::function<void()> task) {
  if (seconds <= 0) {
    asyncMain(std::move(task));
    return;
  }
  double deadline;
  {
    std::scoped_lock lock(mutex_);
    deadline = nowLocked() + seconds;
  }
  mainAt(deadline, std::move(task));
}

void Desktop::mainAt(double deadline, std::function<void()> task) {
  bool real;
  bool due;
  {
    std::scoped_lock lock(mutex_);
    real = !virtualNow_.has_value();
    due = deadline <= nowLocked();
  }
  if (due) {
    asyncMain(std::move(task));
    return;
  }
  timer_->schedule(deadline, std::move(task), real);
}

}  // namespace platform::sim
