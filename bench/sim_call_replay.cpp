#include "sim_call_replay.hpp"

#include <algorithm>

namespace bench {

using platform::CFValue;
using platform::Element;

SimCallReplay::SimCallReplay(platform::sim::Desktop& sim)
    : sim_(sim),
      services_{.accessibility = *this,
                .windowServer = *this,
                .displays = sim.services().displays,
                .workspace = *this,
                .processInfo = *this,
                .dispatch = sim.services().dispatch,
                .pasteboard = sim.services().pasteboard,
                .textInputSources = sim.services().textInputSources,
                .events = sim.services().events,
                .application = sim.services().application,
                .eventMonitors = sim.services().eventMonitors,
                .mainRunLoop = sim.services().mainRunLoop,
                .dynamicLoader = sim.services().dynamicLoader,
                .fileManager = sim.services().fileManager,
                .screens = sim.services().screens,
                .runLoops = sim.services().runLoops,
                .eventTaps = sim.services().eventTaps} {}

void SimCallReplay::replay() const {
  for (const auto& call : calls_) call();
}

// Each call is made once now and kept, with copies of its arguments, to be
// made again by `replay`.

bool SimCallReplay::isProcessTrusted() {
  calls_.emplace_back([&sim = sim_] { (void)sim.isProcessTrusted(); });
  return sim_.isProcessTrusted();
}

Element SimCallReplay::createSystemWide() {
  calls_.emplace_back([&sim = sim_] { (void)sim.createSystemWide(); });
  return sim_.createSystemWide();
}

Element SimCallReplay::createApplication(pid_t pid) {
  calls_.emplace_back([&sim = sim_, pid] { (void)sim.createApplication(pid); });
  return sim_.createApplication(pid);
}

platform::AXResult<void> SimCallReplay::setMessagingTimeout(const Element& element, float seconds) {
  calls_.emplace_back([&sim = sim_, element, seconds] { (void)sim.setMessagingTimeout(element, seconds); });
  return sim_.setMessagingTimeout(element, seconds);
}

platform::AXResult<pid_t> SimCallReplay::getPid(const Element& element) {
  calls_.emplace_back([&sim = sim_, element] { (void)sim.getPid(element); });
  return sim_.getPid(element);
}

platform::AXResult<CFValue> SimCallReplay::copyAttributeValue(const Element& element, std::string_view attribute) {
  calls_.emplace_back([&sim = sim_, element, a = std::string(attribute)] { (void)sim.copyAttributeValue(element, a); });
  return sim_.copyAttributeValue(element, attribute);
}

platform::AXResult<std::vector<CFValue>> SimCallReplay::copyMultipleAttributeValues(
    const Element& element, std::span<const std::string> attributes, std::uint32_t options) {
  calls_.emplace_back([&sim = sim_, element, a = std::vector<std::string>(attributes.begin(), attributes.end()),
                       options] { (void)sim.copyMultipleAttributeValues(element, a, options); });
  return sim_.copyMultipleAttributeValues(element, attributes, options);
}

platform::AXResult<long> SimCallReplay::getAttributeValueCount(const Element& element, std::string_view attribute) {
  calls_.emplace_back(
      [&sim = sim_, element, a = std::string(attribute)] { (void)sim.getAttributeValueCount(element, a); });
  return sim_.getAttributeValueCount(element, attribute);
}

platform::AXResult<CFValue> SimCallReplay::copyAttributeValues(const Element& element, std::string_view attribute,
                                                               long index, long maxValues) {
  calls_.emplace_back([&sim = sim_, element, a = std::string(attribute), index, maxValues] {
    (void)sim.copyAttributeValues(element, a, index, maxValues);
  });
  return sim_.copyAttributeValues(element, attribute, index, maxValues);
}

platform::AXResult<CFValue> SimCallReplay::copyParameterizedAttributeValue(const Element& element,
                                                                           std::string_view attribute,
                                                                           const CFValue& parameter) {
  calls_.emplace_back([&sim = sim_, element, a = std::string(attribute), parameter] {
    (void)sim.copyParameterizedAttributeValue(element, a, parameter);
  });
  return sim_.copyParameterizedAttributeValue(element, attribute, parameter);
}

platform::AXResult<bool> SimCallReplay::isAttributeSettable(const Element& element, std::string_view attribute) {
  calls_.emplace_back(
      [&sim = sim_, element, a = std::string(attribute)] { (void)sim.isAttributeSettable(element, a); });
  return sim_.isAttributeSettable(element, attribute);
}

platform::AXResult<std::vector<std::string>> SimCallReplay::copyActionNames(const Element& element) {
  calls_.emplace_back([&sim = sim_, element] { (void)sim.copyActionNames(element); });
  return sim_.copyActionNames(element);
}

// Values are made only to be written, and an observation writes nothing.
std::optional<CFValue> SimCallReplay::createPointValue(platform::Point point) { return sim_.createPointValue(point); }

std::optional<CFValue> SimCallReplay::createSizeValue(platform::Size size) { return sim_.createSizeValue(size); }

platform::AXResult<void> SimCallReplay::setAttributeValue(const Element& element, std::string_view attribute,
                                                          const CFValue& value) {
  // An observation writes nothing; a write would change what a replay reads.
  return sim_.setAttributeValue(element, attribute, value);
}

platform::AXResult<void> SimCallReplay::performAction(const Element& element, std::string_view action) {
  return sim_.performAction(element, action);  // as a write, never replayed
}

platform::AXResult<std::optional<Element>> SimCallReplay::copyElementAtPosition(const Element& element, float x,
                                                                                float y) {
  calls_.emplace_back([&sim = sim_, element, x, y] { (void)sim.copyElementAtPosition(element, x, y); });
  return sim_.copyElementAtPosition(element, x, y);
}

std::optional<CFValue> SimCallReplay::copyWindowInfo(std::uint32_t option, std::uint32_t relativeToWindow) {
  calls_.emplace_back([&sim = sim_, option, relativeToWindow] { (void)sim.copyWindowInfo(option, relativeToWindow); });
  return sim_.copyWindowInfo(option, relativeToWindow);
}

bool SimCallReplay::preflightScreenCaptureAccess() {
  calls_.emplace_back([&sim = sim_] { (void)sim.preflightScreenCaptureAccess(); });
  return sim_.preflightScreenCaptureAccess();
}

std::vector<platform::RunningApplication> SimCallReplay::runningApplications() {
  calls_.emplace_back([&sim = sim_] { (void)sim.runningApplications(); });
  return sim_.runningApplications();
}

std::optional<platform::RunningApplication> SimCallReplay::runningApplication(pid_t pid) {
  calls_.emplace_back([&sim = sim_, pid] { (void)sim.runningApplication(pid); });
  return sim_.runningApplication(pid);
}

std::optional<platform::RunningApplication> SimCallReplay::frontmostApplication() {
  calls_.emplace_back([&sim = sim_] { (void)sim.frontmostApplication(); });
  return sim_.frontmostApplication();
}

platform::ObserverToken SimCallReplay::addObserver(std::string_view name,
                                                   std::function<void(const platform::WorkspaceNotification&)> block) {
  return sim_.addObserver(name, std::move(block));
}

void SimCallReplay::removeObserver(platform::ObserverToken token) { sim_.removeObserver(token); }

// An observation neither unhides, activates nor sleeps; these pass through.
bool SimCallReplay::unhide(pid_t pid) { return sim_.unhide(pid); }

bool SimCallReplay::activateWithOptions(pid_t pid, platform::NSApplicationActivationOptions options) {
  return sim_.activateWithOptions(pid, options);
}

void SimCallReplay::sleepFor(double seconds) { sim_.sleepFor(seconds); }

double SimCallReplay::systemUptime() {
  calls_.emplace_back([&sim = sim_] { (void)sim.systemUptime(); });
  return sim_.systemUptime();
}

int SimCallReplay::procPidInfo(pid_t pid, int flavor, std::uint64_t arg, void* buffer, int bufferSize) {
  calls_.emplace_back([&sim = sim_, pid, flavor, arg, bufferSize] {
    alignas(8) unsigned char scratch[512];
    (void)sim.procPidInfo(pid, flavor, arg, scratch, std::min(bufferSize, static_cast<int>(sizeof scratch)));
  });
  return sim_.procPidInfo(pid, flavor, arg, buffer, bufferSize);
}

}  // namespace bench
