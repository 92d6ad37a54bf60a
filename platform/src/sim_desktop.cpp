#include "platform/sim/desktop.hpp"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "sim_desktop_parts.hpp"

namespace platform::sim {

namespace {

double realUptime() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string joined(std::span<const std::string> names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ',';
    out += n;
  }
  return out;
}

}  // namespace

Desktop::Desktop()
    : events_([this] { return systemUptime(); },
              [this] { return CGEventSourceKeyboardType{keyboardLayouts_.kbdType()}; }),
      eventMonitors_(*this),
      mainRunLoop_([this] { return systemUptime(); },
                   [this](double deadline, std::function<void()> task) { mainAt(deadline, std::move(task)); }),
      eventTaps_(events_, runLoops_, [this] { return isProcessTrusted(); }),
      services_{*this,          *this,        *this,          *this,
                *this,          *this,        pasteboard_,    keyboardLayouts_,
                events_,        application_, eventMonitors_, mainRunLoop_,
                dynamicLoader_, fileManager_, *this,          runLoops_,
                eventTaps_} {
  timer_ = std::make_unique<MainQueueTimer>([this] { return systemUptime(); },
                                            [this](std::function<void()> task) { asyncMain(std::move(task)); });
  events_.setStreamListener(
      [this](const EventRecord& event, std::int16_t subtype, std::optional<bool> toThisApplication) {
        toMonitors(event, subtype, toThisApplication);
      });
  events_.setHidTaps([this](const StreamEvent& event) { return eventTaps_.intercept(event); });
  reset();
}

Desktop::~Desktop() = default;

void Desktop::reset() {
  // Delayed main-queue tasks of the old scene (a stopped watch's last timer
  // firing, say) would otherwise fall due on the new scene's clock.
  timer_->clear();
  std::scoped_lock lock(mutex_);
  axTrusted_ = false;
  screenRecording_ = false;
  virtualNow_.reset();
  systemWideTimeout_ = 0.0f;
  nodes_.clear();
  nodes_[kSystemWideElement] = Node{};
  appElements_.clear();
  nextElement_ = 2;
  apps_.clear();
  processes_.clear();
  windows_.clear();
  windowListUnavailable_ = false;
  displays_.clear();
  calls_.clear();
  recordCalls_ = true;
  hook_ = nullptr;
  writeAnswers_.clear();
  writes_.clear();
  failingValueKinds_.clear();
  resetArrangementLocked();
  pasteboard_.reset();
  keyboardLayouts_.reset();
  events_.reset();
  application_.reset();
  eventMonitors_.reset();
  dynamicLoader_.reset();
  fileManager_.reset();
  eventTaps_.reset();
}

// --- trust and clock ---------------------------------------------------------

void Desktop::setAccessibilityTrusted(bool trusted) {
  std::scoped_lock lock(mutex_);
  axTrusted_ = trusted;
}

void Desktop::setScreenRecordingAllowed(bool allowed) {
  std::scoped_lock lock(mutex_);
  screenRecording_ = allowed;
}

void Desktop::useVirtualClock(double start) {
  std::scoped_lock lock(mutex_);
  virtualNow_ = start;
}

void Desktop::advanceClock(double seconds) {
  double now;
  {
    std::scoped_lock lock(mutex_);
    if (!virtualNow_) return;
    *virtualNow_ += seconds;
    now = *virtualNow_;
  }
  // Delayed main-queue tasks that fell due join the queue.
  timer_->releaseDue(now);
}

bool Desktop::virtualClock() const {
  std::scoped_lock lock(mutex_);
  return virtualNow_.has_value();
}

double Desktop::nowLocked() const { return virtualNow_ ? *virtualNow_ : realUptime(); }

// --- applications and processes --------------------------------------------------

void Desktop::addApplication(const ScriptedApplication& scripted) {
  std::scoped_lock lock(mutex_);
  std::erase_if(apps_, [&](const RunningApplication& a) { return a.pid == scripted.pid; });
  RunningApplication app;
  app.pid = scripted.pid;
  app.bundleIdentifier = scripted.bundleIdentifier;
  app.localizedName = scripted.localizedName;
  app.launchDate = scripted.launchDate;
  app.activationPolicy = scripted.activationPolicy;
  app.hidden = scripted.hidden;
  app.active = scripted.active;
  app.bundlePath = scripted.bundlePath;
  apps_.push_back(app);
  if (scripted.startTime) processes_[scripted.pid] = *scripted.startTime;
  ElementId id = nextElement_++;
  Node node;
  node.pid = scripted.pid;
  nodes_[id] = std::move(node);
  appElements_[scripted.pid] = id;
}

void Desktop::setHidden(pid_t pid, bool hidden) {
  std::scoped_lock lock(mutex_);
  for (auto& a : apps_) {
    if (a.pid == pid) a.hidden = hidden;
  }
}

void Desktop::terminateApplication(pid_t pid) {
  WorkspaceNotification note{std::string(NSWorkspaceDidTerminateApplicationNotification), std::nullopt};
  {
    std::scoped_lock lock(mutex_);
    auto it = std::find_if(apps_.begin(), apps_.end(), [&](const RunningApplication& a) { return a.pid == pid; });
    if (it == apps_.end()) return;
    note.application = *it;
    note.application->terminated = true;
    apps_.erase(it);
    processes_.erase(pid);
    appElements_.erase(pid);
    for (auto& [id, node] : nodes_) {
      if (id != kSystemWideElement && node.pid == pid) node.alive = false;
    }
    std::erase_if(windows_, [&](const WindowEntry& w) {
      const CFValue entry(w.entry);  // find() points into it, so it must outlive the test
      const CFValue* owner = entry.find(kCGWindowOwnerPID);
      return owner && owner->kind() == CFValue::Kind::Integer && owner->integer() == pid;
    });
  }
  postWorkspaceNotification(note);
}

void Desktop::postWorkspaceNotification(const WorkspaceNotification& notification) {
  std::vector<std::function<void(const WorkspaceNotification&)>> blocks;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& [token, entry] : observers_) {
      if (entry.first == notification.name) blocks.push_back(entry.second);
    }
  }
  for (const auto& block : blocks) block(notification);
}

void Desktop::setProcessStartTime(pid_t pid, std::uint64_t seconds, std::uint64_t microseconds) {
  std::scoped_lock lock(mutex_);
  processes_[pid] = {seconds, microseconds};
}

void Desktop::removeProcess(pid_t pid) {
  std::scoped_lock lock(mutex_);
  processes_.erase(pid);
}

// --- accessibility tree scripting ---------------------------------------------------

ElementId Desktop::systemWideElement() const { return kSystemWideElement; }

ElementId Desktop::applicationElement(pid_t pid) {
  std::scoped_lock lock(mutex_);
  auto it = appElements_.find(pid);
  return it == appElements_.end() ? kUnknownApplicationBase | static_cast<std::uint32_t>(pid) : it->second;
}

ElementId Desktop::addElement(pid_t pid) {
  std::scoped_lock lock(mutex_);
  ElementId id = nextElement_++;
  Node node;
  node.pid = pid;
  nodes_[id] = std::move(node);
  return id;
}

Desktop::Node* Desktop::nodeLocked(ElementId id) {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

void Desktop::setAttribute(ElementId element, const std::string& name, CFValue value, bool settable) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) {
    Attribute& a = n->attributes[name];
    a.value = std::move(value);
    a.error = AXError::Success;
    a.settable = settable;
  }
}

void Desktop::setAttributeError(ElementId element, const std::string& name, AXError error) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->attributes[name].error = error;
}

void Desktop::removeAttribute(ElementId element, const std::string& name) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->attributes.erase(name);
}

void Desktop::setParameterizedAttribute(ElementId element, const std::string& name,
                                        std::function<AXResult<CFValue>(const CFValue&)> answer) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->parameterized[name] = std::move(answer);
}

void Desktop::setActions(ElementId element, std::vector<std::string> actions) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->actions = std::move(actions);
}

void Desktop::setDelay(ElementId element, double seconds) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->delay = seconds;
}

void Desktop::setAttributeDelay(ElementId element, const std::string& name, double seconds) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->attributes[name].delay = seconds;
}

void Desktop::setElementError(ElementId element, AXError error) {
  std::scoped_lock lock(mutex_);
  if (Node* n = nodeLocked(element)) n->error = error;
}

Element Desktop::reference(ElementId element) {
  std::scoped_lock lock(mutex_);
  const Node* n = nodeLocked(element);
  return Element::make(element, n ? n->pid : static_cast<pid_t>(element & 0xffffffffu));
}

CFValue Desktop::value(ElementId element) { return CFValue(reference(element)); }

CFValue Desktop::values(const std::vector<ElementId>& elements) {
  CFValue::Array out;
  for (ElementId e : elements) out.push_back(value(e));
  return CFValue(std::move(out));
}

CFValue Desktop::freshLocked(const CFValue& v) const {
  switch (v.kind()) {
    case CFValue::Kind::Element:
      return CFValue(Element::make(v.element().id(), v.element().pid()));
    case CFValue::Kind::Array: {
      CFValue::Array out;
      out.reserve(v.array().size());
      for (const auto& item : v.array()) out.push_back(freshLocked(item));
      return CFValue(std::move(out));
    }
    case CFValue::Kind::Dictionary: {
      CFValue::Dictionary out;
      for (const auto& [k, item] : v.dictionary()) out.emplace_back(k, freshLocked(item));
      return CFValue(std::move(out));
    }
    default:
      return v;
  }
}

// --- window server and display scripting -----------------------------------------------

void Desktop::addWindow(const ScriptedWindow& w) {
  CFValue::Dictionary entry{{std::string(kCGWindowNumber), CFValue(static_cast<long long>(w.number))},
                            {std::string(kCGWindowOwnerPID), CFValue(static_cast<long long>(w.pid))},
                            {std::string(kCGWindowLayer), CFValue(static_cast<long long>(w.layer))},
                            {std::string(kCGWindowBounds), boundsDictionary(w.bounds)},
                            {std::string(kCGWindowAlpha), CFValue(1.0)}};
  if (w.onScreen) entry.emplace_back(std::string(kCGWindowIsOnscreen), CFValue(true));
  if (w.title) entry.emplace_back(std::string(kCGWindowName), CFValue(*w.title));
  if (w.ownerName) entry.emplace_back(std::string(kCGWindowOwnerName), CFValue(*w.ownerName));
  addWindowEntry(std::move(entry), w.desktopElement);
}

void Desktop::addWindowEntry(CFValue::Dictionary entry, bool desktopElement) {
  std::scoped_lock lock(mutex_);
  windows_.push_back(WindowEntry{std::move(entry), desktopElement});
}

void Desktop::removeWindow(std::uint32_t number) {
  std::scoped_lock lock(mutex_);
  std::erase_if(windows_, [&](const WindowEntry& w) {
    const CFValue entry(w.entry);  // find() points into it, so it must outlive the test
    const CFValue* n = entry.find(kCGWindowNumber);
    return n && n->kind() == CFValue::Kind::Integer && n->integer() == number;
  });
}

void Desktop::clearWindows() {
  std::scoped_lock lock(mutex_);
  windows_.clear();
}

void Desktop::setWindowListUnavailable(bool unavailable) {
  std::scoped_lock lock(mutex_);
  windowListUnavailable_ = unavailable;
}

void Desktop::addDisplay(const ScriptedDisplay& display) {
  std::scoped_lock lock(mutex_);
  displays_.push_back(display);
}

// --- recorded calls --------------------------------------------------------------

std::vector<CallRecord> Desktop::calls() const {
  std::scoped_lock lock(mutex_);
  return calls_;
}

void Desktop::clearCalls() {
  std::scoped_lock lock(mutex_);
  calls_.clear();
}

void Desktop::setCallRecording(bool on) {
  std::scoped_lock lock(mutex_);
  recordCalls_ = on;
}

void Desktop::setCallHook(std::function<void(const CallRecord&)> hook) {
  std::scoped_lock lock(mutex_);
  hook_ = std::move(hook);
}

void Desktop::record(const CallRecord& made) {
  CallRecord call = made;
  call.mainThread = platform::isMainThread();
  std::function<void(const CallRecord&)> hook;
  {
    std::scoped_lock lock(mutex_);
    if (recordCalls_) calls_.push_back(call);
    hook = hook_;
  }
  if (hook) hook(call);
}

// --- accessibility calls ----------------------------------------------------------

double Desktop::attributeDelayLocked(ElementId id, std::string_view attribute) {
  Node* n = nodeLocked(id);
  if (!n) return 0;
  auto it = n->attributes.find(attribute);
  return it == n->attributes.end() ? 0 : it->second.delay;
}

Desktop::Admission Desktop::admit(const Element& element, const char* function, std::string attribute,
                                  double extraDelay) {
  Admission a;
  {
    std::scoped_lock lock(mutex_);
    a.call.thread = std::this_thread::get_id();
    a.call.function = function;
    a.call.element = element.id();
    a.call.pid = element.pid();
    a.call.attribute = std::move(attribute);
    double own = element.messagingTimeout();
    a.call.timeout = own > 0 ? own : systemWideTimeout_ > 0 ? systemWideTimeout_ : kDefaultMessagingTimeout;
    a.call.uptime = nowLocked();
    if (!axTrusted_) {
      a.refusal = AXError::APIDisabled;
    } else if (!element) {
      a.refusal = AXError::IllegalArgument;
    } else if (Node* n = nodeLocked(element.id())) {
      if (!n->alive) {
        a.refusal = AXError::InvalidUIElement;
      } else {
        a.refusal = n->error;
        a.delay = n->delay + extraDelay;
      }
    } else {
      a.refusal = (element.id() & kUnknownApplicationBase) ? AXError::CannotComplete : AXError::InvalidUIElement;
    }
  }
  record(a.call);
  return a;
}

AXResult<void> Desktop::finishCall(const Admission& a) {
  if (a.refusal != AXError::Success) return support::Unexpected(a.refusal);
  std::scoped_lock lock(mutex_);
  if (a.delay > a.call.timeout) {
    if (virtualNow_) *virtualNow_ += a.call.timeout;
    return support::Unexpected(AXError::CannotComplete);
  }
  if (virtualNow_) *virtualNow_ += a.delay;
  return {};
}

bool Desktop::isProcessTrusted() {
  std::scoped_lock lock(mutex_);
  return axTrusted_;
}

Element Desktop::createSystemWide() { return Element::make(kSystemWideElement, 0); }

Element Desktop::createApplication(pid_t pid) {
  std::scoped_lock lock(mutex_);
  auto it = appElements_.find(pid);
  ElementId id = it == appElements_.end() ? kUnknownApplicationBase | static_cast<std::uint32_t>(pid) : it->second;
  return Element::make(id, pid);
}

AXResult<void> Desktop::setMessagingTimeout(const Element& element, float seconds) {
  CallRecord call;
  call.thread = std::this_thread::get_id();
  call.function = "AXUIElementSetMessagingTimeout";
  call.element = element.id();
  call.pid = element.pid();
  call.timeout = seconds;
  {
    std::scoped_lock lock(mutex_);
    call.uptime = nowLocked();
  }
  record(call);
  if (!element || seconds < 0) return support::Unexpected(AXError::IllegalArgument);
  {
    // An element scripted to fail refuses its time-out as well.
    std::scoped_lock lock(mutex_);
    if (const Node* n = nodeLocked(element.id()); n && n->error != AXError::Success) {
      return support::Unexpected(n->error);
    }
  }
  element.storeMessagingTimeout(seconds);
  if (element.id() == kSystemWideElement) {
    std::scoped_lock lock(mutex_);
    systemWideTimeout_ = seconds;
  }
  return {};
}

AXResult<pid_t> Desktop::getPid(const Element& element) {
  Admission a = admit(element, "AXUIElementGetPid", "", 0);
  // The pid is known locally; only a released or null element fails.
  if (!element) return support::Unexpected(AXError::IllegalArgument);
  if (element.id() == kSystemWideElement) return support::Unexpected(AXError::IllegalArgument);
  (void)a;
  return element.pid();
}

AXResult<void> Desktop::attributeCall(const Element& element, const char* function, std::string_view attribute) {
  double extra;
  {
    std::scoped_lock lock(mutex_);
    extra = attributeDelayLocked(element.id(), attribute);
  }
  return finishCall(admit(element, function, std::string(attribute), extra));
}

AXResult<const CFValue*> Desktop::attributeValueLocked(ElementId id, std::string_view attribute) {
  Node* n = nodeLocked(id);
  if (!n) return support::Unexpected(AXError::InvalidUIElement);
  auto it = n->attributes.find(attribute);
  if (it == n->attributes.end()) return support::Unexpected(AXError::AttributeUnsupported);
  if (it->second.error != AXError::Success) return support::Unexpected(it->second.error);
  if (it->second.value.isNull()) return support::Unexpected(AXError::NoValue);
  return &it->second.value;
}

AXResult<CFValue> Desktop::copyAttributeValue(const Element& element, std::string_view attribute) {
  if (auto r = attributeCall(element, "AXUIElementCopyAttributeValue", attribute); !r)
    return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  auto value = attributeValueLocked(element.id(), attribute);
  if (!value) return support::Unexpected(value.error());
  return freshLocked(**value);
}

AXResult<std::vector<CFValue>> Desktop::copyMultipleAttributeValues(const Element& element,
                                                                    std::span<const std::string> attributes,
                                                                    std::uint32_t options) {
  double extra = 0;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& name : attributes) extra += attributeDelayLocked(element.id(), name);
  }
  Admission a = admit(element, "AXUIElementCopyMultipleAttributeValues", joined(attributes), extra);
  if (auto r = finishCall(a); !r) return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  Node* n = nodeLocked(element.id());
  if (!n) return support::Unexpected(AXError::InvalidUIElement);
  std::vector<CFValue> out;
  out.reserve(attributes.size());
  for (const auto& name : attributes) {
    auto value = attributeValueLocked(element.id(), name);
    if (!value) {
      if (options & kCopyMultipleAttributeOptionStopOnError) return support::Unexpected(value.error());
      out.emplace_back(value.error());
    } else {
      out.push_back(freshLocked(**value));
    }
  }
  return out;
}

AXResult<long> Desktop::getAttributeValueCount(const Element& element, std::string_view attribute) {
  if (auto r = attributeCall(element, "AXUIElementGetAttributeValueCount", attribute); !r)
    return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  auto value = attributeValueLocked(element.id(), attribute);
  if (!value) return support::Unexpected(value.error());
  if (!(*value)->isArray()) return support::Unexpected(AXError::IllegalArgument);
  return static_cast<long>((*value)->array().size());
}

AXResult<CFValue> Desktop::copyAttributeValues(const Element& element, std::string_view attribute, long index,
                                               long maxValues) {
  if (auto r = attributeCall(element, "AXUIElementCopyAttributeValues", attribute); !r)
    return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  auto value = attributeValueLocked(element.id(), attribute);
  if (!value) return support::Unexpected(value.error());
  if (!(*value)->isArray() || index < 0 || maxValues < 0) return support::Unexpected(AXError::IllegalArgument);
  const auto& all = (*value)->array();
  CFValue::Array out;
  for (long i = index; i < static_cast<long>(all.size()) && i - index < maxValues; ++i) {
    out.push_back(freshLocked(all[static_cast<std::size_t>(i)]));
  }
  return CFValue(std::move(out));
}

AXResult<CFValue> Desktop::copyParameterizedAttributeValue(const Element& element, std::string_view attribute,
                                                           const CFValue& parameter) {
  Admission a = admit(element, "AXUIElementCopyParameterizedAttributeValue", std::string(attribute), 0);
  if (auto r = finishCall(a); !r) return support::Unexpected(r.error());
  std::function<AXResult<CFValue>(const CFValue&)> answer;
  {
    std::scoped_lock lock(mutex_);
    Node* n = nodeLocked(element.id());
    if (!n) return support::Unexpected(AXError::InvalidUIElement);
    auto it = n->parameterized.find(attribute);
    if (it == n->parameterized.end()) return support::Unexpected(AXError::ParameterizedAttributeUnsupported);
    answer = it->second;
  }
  return answer(parameter);
}

AXResult<bool> Desktop::isAttributeSettable(const Element& element, std::string_view attribute) {
  Admission a = admit(element, "AXUIElementIsAttributeSettable", std::string(attribute), 0);
  if (auto r = finishCall(a); !r) return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  Node* n = nodeLocked(element.id());
  if (!n) return support::Unexpected(AXError::InvalidUIElement);
  auto it = n->attributes.find(attribute);
  if (it == n->attributes.end()) return support::Unexpected(AXError::AttributeUnsupported);
  return it->second.settable;
}

AXResult<std::vector<std::string>> Desktop::copyActionNames(const Element& element) {
  Admission a = admit(element, "AXUIElementCopyActionNames", "", 0);
  if (auto r = finishCall(a); !r) return support::Unexpected(r.error());
  std::scoped_lock lock(mutex_);
  Node* n = nodeLocked(element.id());
  if (!n) return support::Unexpected(AXError::InvalidUIElement);
  return n->actions;
}

AXResult<void> Desktop::setAttributeValue(const Element& element, std::string_view attribute, const CFValue& value) {
  double extra;
  {
    std::scoped_lock lock(mutex_);
    extra = attributeDelayLocked(element.id(), attribute);
  }
  Admission a = admit(element, "AXUIElementSetAttributeValue", std::string(attribute), extra);
  AXError result = AXError::Success;
  if (auto r = finishCall(a); !r) {
    result = r.error();
  } else {
    std::scoped_lock lock(mutex_);
    auto answers = writeAnswers_.find({element.id(), std::string(attribute)});
    Node* n = nodeLocked(element.id());
    if (answers != writeAnswers_.end() && !answers->second.empty()) {
      result = answers->second.front();
      answers->second.pop_front();
    } else if (!n) {
      result = AXError::InvalidUIElement;
    } else if (auto it = n->attributes.find(attribute); it == n->attributes.end()) {
      result = AXError::AttributeUnsupported;
    } else if (!it->second.settable) {
      result = AXError::Failure;
    } else {
      auto adjust = writeAdjustments_.find({element.id(), std::string(attribute)});
      it->second.value = adjust == writeAdjustments_.end() ? value : adjust->second(value);
      it->second.error = AXError::Success;
      followWriteLocked(element.id(), attribute);
    }
  }
  {
    std::scoped_lock lock(mutex_);
    writes_.push_back(AttributeWrite{a.call.element, a.call.pid, a.call.attribute, value, result, a.call.timeout,
                                     platform::isMainThread()});
  }
  if (result != AXError::Success) return support::Unexpected(result);
  return {};
}

// --- window server ------------------------------------------------------------

std::optional<CFValue> Desktop::copyWindowInfo(std::uint32_t option, std::uint32_t relativeToWindow) {
  CallRecord call;
  call.thread = std::this_thread::get_id();
  call.function = "CGWindowListCopyWindowInfo";
  call.attribute = std::to_string(option) + "," + std::to_string(relativeToWindow);
  {
    std::scoped_lock lock(mutex_);
    call.uptime = nowLocked();
  }
  record(call);
  std::scoped_lock lock(mutex_);
  applyDueBoundsLocked();
  if (windowListUnavailable_) return std::nullopt;
  CFValue::Array out;
  for (const auto& w : windows_) {
    CFValue entry(w.entry);
    if ((option & kCGWindowListExcludeDesktopElements) && w.desktopElement) continue;
    if (option & kCGWindowListOptionIncludingWindow) {
      const CFValue* n = entry.find(kCGWindowNumber);
      if (!n || n->kind() != CFValue::Kind::Integer || n->integer() != relativeToWindow) continue;
    } else if (option & kCGWindowListOptionOnScreenOnly) {
      const CFValue* on = entry.find(kCGWindowIsOnscreen);
      if (!on || !on->isBoolean() || !on->boolean()) continue;
    }
    out.push_back(std::move(entry));
  }
  return CFValue(std::move(out));
}

bool Desktop::preflightScreenCaptureAccess() {
  std::scoped_lock lock(mutex_);
  return screenRecording_;
}

// --- displays -------------------------------------------------------------------

CGError Desktop::getActiveDisplayList(std::uint32_t maxDisplays, CGDirectDisplayID* ids, std::uint32_t* count) {
  std::scoped_lock lock(mutex_);
  if (!count) return kCGErrorFailure;
  if (!ids) {
    *count = static_cast<std::uint32_t>(displays_.size());
    return kCGErrorSuccess;
  }
  std::uint32_t n = std::min<std::uint32_t>(maxDisplays, static_cast<std::uint32_t>(displays_.size()));
  for (std::uint32_t i = 0; i < n; ++i) ids[i] = displays_[i].id;
  *count = n;
  return kCGErrorSuccess;
}

CGDirectDisplayID Desktop::displayMirrorsDisplay(CGDirectDisplayID display) {
  std::scoped_lock lock(mutex_);
  for (const auto& d : displays_) {
    if (d.id == display) return d.mirrors;
  }
  return 0;
}

Rect Desktop::displayBounds(CGDirectDisplayID display) {
  std::scoped_lock lock(mutex_);
  for (const auto& d : displays_) {
    if (d.id == display) return d.bounds;
  }
  return Rect{};
}

std::optional<std::size_t> Desktop::currentModePixelWidth(CGDirectDisplayID display) {
  std::scoped_lock lock(mutex_);
  for (const auto& d : displays_) {
    if (d.id == display) return d.pixelWidth;
  }
  return std::nullopt;
}

// --- workspace --------------------------------------------------------------------

std::vector<RunningApplication> Desktop::runningApplications() {
  std::scoped_lock lock(mutex_);
  return apps_;
}

std::optional<RunningApplication> Desktop::runningApplication(pid_t pid) {
  std::scoped_lock lock(mutex_);
  for (const auto& a : apps_) {
    if (a.pid == pid) return a;
  }
  return std::nullopt;
}

ObserverToken Desktop::addObserver(std::string_view name, std::function<void(const WorkspaceNotification&)> block) {
  std::scoped_lock lock(mutex_);
  ObserverToken token = nextObserver_++;
  observers_[token] = {std::string(name), std::move(block)};
  return token;
}

void Desktop::removeObserver(ObserverToken token) {
  std::scoped_lock lock(mutex_);
  observers_.erase(token);
}

// --- process information --------------------------------------------------------------

double Desktop::systemUptime() {
  std::scoped_lock lock(mutex_);
  return nowLocked();
}

int Desktop::procPidInfo(pid_t pid, int flavor, std::uint64_t /*arg*/, void* buffer, int bufferSize) {
  CallRecord call;
  call.thread = std::this_thread::get_id();
  call.function = "proc_pidinfo";
  call.pid = pid;
  call.attribute = std::to_string(flavor);
  {
    std::scoped_lock lock(mutex_);
    call.uptime = nowLocked();
  }
  record(call);
  std::scoped_lock lock(mutex_);
  auto it = processes_.find(pid);
  if (it == processes_.end()) {
    errno = ESRCH;
    return 0;
  }
  if (flavor != PROC_PIDTBSDINFO || !buffer || bufferSize < static_cast<int>(sizeof(ProcBsdInfo))) {
    errno = EINVAL;
    return 0;
  }
  ProcBsdInfo info{};
  info.pbi_pid = static_cast<std::uint32_t>(pid);
  info.pbi_start_tvsec = it->second.first;
  info.pbi_start_tvusec = it->second.second;
  std::memcpy(buffer, &info, sizeof info);
  return static_cast<int>(sizeof info);
}

}  // namespace platform::sim
