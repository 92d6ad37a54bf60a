#include "platform/sim/event_taps.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "event_objects.hpp"
#include "event_tap_objects.hpp"

namespace platform::sim {

namespace {

bool isDisableNews(CGEventType type) {
  return type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput;
}

bool wants(const CGEventTapObject& tap, CGEventType type) {
  auto bit = static_cast<std::uint32_t>(type);
  return bit < 64 && ((tap.mask >> bit) & 1) != 0;
}

}  // namespace

SimEventTaps::SimEventTaps(EventRecorder& recorder, SimRunLoops& runLoops, std::function<bool()> trusted)
    : recorder_(recorder), runLoops_(runLoops), trusted_(std::move(trusted)) {}

void SimEventTaps::reset() {
  std::scoped_lock lock(mutex_);
  sourceFails_ = false;
}

void SimEventTaps::setRunLoopSourceCreationFails(bool fails) {
  std::scoped_lock lock(mutex_);
  sourceFails_ = fails;
}

std::vector<EventTapInfo> SimEventTaps::taps() const {
  std::scoped_lock lock(mutex_);
  std::vector<EventTapInfo> out;
  for (const auto& tap : taps_) {
    out.push_back({tap->location, tap->placement, tap->options, tap->mask, tap->enabled, static_cast<bool>(tap->source),
                   tap->pending.size()});
  }
  return out;
}

void SimEventTaps::disableBySystem(CGEventType reason) {
  std::vector<RunLoopSource> sources;
  {
    std::scoped_lock lock(mutex_);
    for (std::size_t i = 0; i < taps_.size(); ++i) {
      CGEventTapObject& tap = *taps_[i];
      if (!tap.enabled) continue;
      tap.enabled = false;
      tap.pending.push_back(TapItem{reason, StreamEvent{}, TapRoute{taps_, i + 1}});
      ++inFlight_;
      if (tap.source) sources.push_back(tap.source);
    }
  }
  for (const auto& source : sources) runLoops_.signal(source);
}

bool SimEventTaps::waitUntilIdle(double seconds) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return inFlight_ == 0; });
}

void SimEventTaps::finished() {
  {
    std::scoped_lock lock(mutex_);
    --inFlight_;
  }
  idle_.notify_all();
}

bool SimEventTaps::intercept(const StreamEvent& event) {
  TapRoute route;
  {
    std::scoped_lock lock(mutex_);
    std::copy_if(taps_.begin(), taps_.end(), std::back_inserter(route.taps),
                 [](const auto& tap) { return tap->location == kCGHIDEventTap; });
  }
  return queueAtNextTap(event, std::move(route));
}

bool SimEventTaps::queueAtNextTap(const StreamEvent& event, TapRoute route) {
  RunLoopSource source;
  {
    std::scoped_lock lock(mutex_);
    auto& taps = route.taps;
    auto at =
        std::find_if(taps.begin() + static_cast<std::ptrdiff_t>(std::min(route.next, taps.size())), taps.end(),
                     [&](const auto& tap) { return tap->valid && tap->enabled && wants(*tap, event.event.type); });
    if (at == taps.end()) return false;
    CGEventTapObject& tap = **at;
    route.next = static_cast<std::size_t>(at - taps.begin()) + 1;
    tap.pending.push_back(TapItem{event.event.type, event, std::move(route)});
    ++inFlight_;
    source = tap.source;
  }
  // A tap without a source keeps the event until it gets one.
  runLoops_.signal(source);
  return true;
}

void SimEventTaps::handOn(const StreamEvent& event, const TapRoute& route) {
  if (!queueAtNextTap(event, route)) recorder_.continueEventStream(event);
}

void SimEventTaps::perform(const std::weak_ptr<CGEventTapObject>& weakTap) {
  auto tap = weakTap.lock();
  if (!tap) return;
  for (;;) {
    TapItem item;
    bool callBackNow = false;
    {
      std::scoped_lock lock(mutex_);
      if (tap->pending.empty()) return;
      item = std::move(tap->pending.front());
      tap->pending.pop_front();
      callBackNow = tap->valid && (tap->enabled || isDisableNews(item.type));
    }
    if (callBackNow) {
      callBack(*tap, item);
    } else if (!isDisableNews(item.type)) {
      // Disabled since the event reached it: the event passes it by.
      handOn(item.event, item.route);
    }
    finished();
  }
}

void SimEventTaps::callBack(const CGEventTapObject& tap, const TapItem& item) {
  CGEventTapProxyObject proxy{item.route, item.event.toThisApplication};
  // The callback gets an event of its own, as a tap gets the event itself.
  Event passed = tap.callback(&proxy, item.type, recorder_.eventFrom(item.event.event));
  if (isDisableNews(item.type)) return;
  if (tap.options == CGEventTapOptions::ListenOnly) return handOn(item.event, item.route);
  if (!passed) return;
  handOn(StreamEvent{passed.ref()->record, item.event.toThisApplication, item.event.postedByTap}, item.route);
}

std::optional<EventTap> SimEventTaps::tapCreate(CGEventTapLocation location, CGEventTapPlacement placement,
                                                CGEventTapOptions options, CGEventMask eventsOfInterest,
                                                EventTapCallback callback) {
  if (!callback || !trusted_()) return std::nullopt;
  auto tap = std::make_shared<CGEventTapObject>();
  tap->location = location;
  tap->placement = placement;
  tap->options = options;
  tap->mask = eventsOfInterest;
  tap->callback = std::move(callback);
  std::scoped_lock lock(mutex_);
  if (placement == CGEventTapPlacement::HeadInsert) {
    taps_.insert(taps_.begin(), tap);
  } else {
    taps_.push_back(tap);
  }
  return EventTap(std::move(tap));
}

std::optional<RunLoopSource> SimEventTaps::createRunLoopSource(const EventTap& tap) {
  if (!tap) return std::nullopt;
  {
    std::scoped_lock lock(mutex_);
    if (!tap.object()->valid || sourceFails_) return std::nullopt;
    if (tap.object()->source) return tap.object()->source;
  }
  std::weak_ptr<CGEventTapObject> weak = tap.object();
  RunLoopSource source = runLoops_.createSource([this, weak] { perform(weak); });
  bool waiting = false;
  {
    std::scoped_lock lock(mutex_);
    tap.object()->source = source;
    waiting = !tap.object()->pending.empty();
  }
  if (waiting) runLoops_.signal(source);
  return source;
}

void SimEventTaps::tapEnable(const EventTap& tap, bool enable) {
  if (!tap) return;
  std::scoped_lock lock(mutex_);
  if (tap.object()->valid) tap.object()->enabled = enable;
}

bool SimEventTaps::tapIsEnabled(const EventTap& tap) {
  if (!tap) return false;
  std::scoped_lock lock(mutex_);
  return tap.object()->valid && tap.object()->enabled;
}

void SimEventTaps::invalidate(const EventTap& tap) {
  if (!tap) return;
  std::deque<TapItem> left;
  RunLoopSource source;
  {
    std::scoped_lock lock(mutex_);
    CGEventTapObject& t = *tap.object();
    if (!t.valid) return;
    t.valid = false;
    t.enabled = false;
    left.swap(t.pending);
    source = std::exchange(t.source, RunLoopSource());
    std::erase(taps_, tap.object());
  }
  runLoops_.invalidateSource(source);
  // What still waited at the tap goes on without it.
  for (const auto& item : left) {
    if (!isDisableNews(item.type)) handOn(item.event, item.route);
    finished();
  }
}

void SimEventTaps::tapPostEvent(CGEventTapProxy proxy, const Event& event) {
  if (!proxy || !event) return;
  handOn(StreamEvent{event.ref()->record, proxy->toThisApplication, true}, proxy->route);
}

}  // namespace platform::sim
