#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/sim/desktop.hpp"
#include "sim_desktop_parts.hpp"

// The simulated desktop's window arrangement: accessibility windows tied to
// window-server windows, whose bounds follow accessibility writes after a lag
// and whose order follows raising.
namespace platform::sim {

std::optional<std::int64_t> integerField(const CFValue::Dictionary& entry, std::string_view key) {
  for (const auto& [k, v] : entry) {
    if (k == key) return v.kind() == CFValue::Kind::Integer ? std::optional(v.integer()) : std::nullopt;
  }
  return std::nullopt;
}

CFValue boundsDictionary(const Rect& bounds) {
  return CFValue(CFValue::Dictionary{
      {"X", bounds.origin.x}, {"Y", bounds.origin.y}, {"Width", bounds.size.width}, {"Height", bounds.size.height}});
}

void Desktop::recordCall(const char* function, pid_t pid, std::string attribute) {
  CallRecord call;
  call.thread = std::this_thread::get_id();
  call.function = function;
  call.pid = pid;
  call.attribute = std::move(attribute);
  {
    std::scoped_lock lock(mutex_);
    call.uptime = nowLocked();
  }
  record(call);
}

void Desktop::linkWindow(ElementId element, std::uint32_t windowNumber, double boundsLag) {
  std::scoped_lock lock(mutex_);
  windowLinks_[element] = WindowLink{windowNumber, boundsLag};
}

void Desktop::setWriteAdjustment(ElementId element, const std::string& name,
                                 std::function<CFValue(const CFValue&)> adjust) {
  std::scoped_lock lock(mutex_);
  writeAdjustments_[{element, name}] = std::move(adjust);
}

std::vector<std::uint32_t> Desktop::windowOrder() {
  std::scoped_lock lock(mutex_);
  std::vector<std::uint32_t> out;
  for (const auto& w : windows_) {
    if (auto n = integerField(w.entry, kCGWindowNumber)) out.push_back(static_cast<std::uint32_t>(*n));
  }
  return out;
}

void Desktop::resetArrangementLocked() {
  screens_.clear();
  windowLinks_.clear();
  pendingBounds_.clear();
  writeAdjustments_.clear();
  actionAnswers_.clear();
  actionEffects_.clear();
  performedActions_.clear();
  activationRefused_.clear();
  elementAreas_.clear();
}

Desktop::WindowEntry* Desktop::windowLocked(std::uint32_t number) {
  for (auto& w : windows_) {
    if (integerField(w.entry, kCGWindowNumber) == std::int64_t{number}) return &w;
  }
  return nullptr;
}

void Desktop::followWriteLocked(ElementId element, std::string_view attribute) {
  if (attribute != "AXPosition" && attribute != "AXSize") return;
  auto link = windowLinks_.find(element);
  if (link == windowLinks_.end() || !std::isfinite(link->second.boundsLag)) return;
  auto position = attributeValueLocked(element, "AXPosition");
  auto size = attributeValueLocked(element, "AXSize");
  if (!position || !size || (*position)->kind() != CFValue::Kind::Point || (*size)->kind() != CFValue::Kind::Size) {
    return;
  }
  pendingBounds_.push_back(PendingBounds{nowLocked() + link->second.boundsLag, link->second.number,
                                         Rect{(*position)->point(), (*size)->size()}});
}

void Desktop::applyDueBoundsLocked() {
  double now = nowLocked();
  std::erase_if(pendingBounds_, [&](const PendingBounds& pending) {
    if (pending.due > now) return false;
    if (WindowEntry* w = windowLocked(pending.number)) {
      auto field = std::find_if(w->entry.begin(), w->entry.end(),
                                [](const auto& item) { return item.first == kCGWindowBounds; });
      if (field == w->entry.end()) {
        w->entry.emplace_back(std::string(kCGWindowBounds), boundsDictionary(pending.bounds));
      } else {
        field->second = boundsDictionary(pending.bounds);
      }
    }
    return true;
  });
}

void Desktop::raiseLocked(ElementId element) {
  auto link = windowLinks_.find(element);
  if (link == windowLinks_.end()) return;
  auto found = std::find_if(windows_.begin(), windows_.end(), [&](const WindowEntry& w) {
    return integerField(w.entry, kCGWindowNumber) == std::int64_t{link->second.number};
  });
  if (found == windows_.end()) return;
  auto owner = integerField(found->entry, kCGWindowOwnerPID);
  auto at = static_cast<std::size_t>(found - windows_.begin());
  WindowEntry raised = std::move(*found);
  windows_.erase(found);

  bool active = owner && std::any_of(apps_.begin(), apps_.end(),
                                     [&](const RunningApplication& a) { return a.pid == *owner && a.active; });
  std::size_t to = at;
  if (active) {
    to = 0;
  } else if (owner) {
    for (std::size_t i = 0; i < at; ++i) {
      if (integerField(windows_[i].entry, kCGWindowOwnerPID) == owner) {
        to = i;
        break;
      }
    }
  }
  windows_.insert(windows_.begin() + static_cast<std::ptrdiff_t>(to), std::move(raised));

  // The raised window becomes its application's key and main window.
  Node* window = nodeLocked(element);
  auto app = window ? appElements_.find(window->pid) : appElements_.end();
  if (app == appElements_.end()) return;
  if (Node* appNode = nodeLocked(app->second)) {
    for (const char* name : {"AXFocusedWindow", "AXMainWindow"}) {
      Attribute& a = appNode->attributes[name];
      a.value = CFValue(Element::make(element, window->pid));
      a.error = AXError::Success;
    }
  }
}

}  // namespace platform::sim
