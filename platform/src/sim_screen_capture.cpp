#include "platform/sim/screen_capture.hpp"

#include <algorithm>
#include <cmath>

namespace platform::sim {

using support::image::Bitmap;
using support::image::Pixel;

namespace {

Pixel madeColour(std::uint64_t n) {
  auto byte = [&](unsigned shift) { return static_cast<std::uint8_t>(((n + 1) * 2654435761u) >> shift); };
  return support::image::opaque(byte(8), byte(16), byte(24));
}

// Fills the pixels whose centres lie in [x0, x1) x [y0, y1).
void fillRect(Bitmap& bitmap, double x0, double y0, double x1, double y1, Pixel colour) {
  auto clampTo = [](double v, std::size_t limit) {
    if (!(v > 0)) return std::size_t{0};
    double c = std::ceil(v - 0.5);
    return c >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(c);
  };
  std::size_t ax = clampTo(x0, bitmap.width()), bx = clampTo(x1, bitmap.width());
  std::size_t ay = clampTo(y0, bitmap.height()), by = clampTo(y1, bitmap.height());
  for (std::size_t y = ay; y < by; ++y) {
    for (std::size_t x = ax; x < bx; ++x) bitmap.set(x, y, colour);
  }
}

std::size_t side(std::size_t asked, double points) {
  if (asked > 0) return asked;
  return points >= 1 ? static_cast<std::size_t>(points) : 1;
}

struct ListedWindow {
  CGWindowID number = 0;
  pid_t pid = 0;
  Rect bounds{};
  std::optional<std::string> title;
  std::int64_t layer = 0;
  bool onScreen = false;
};

std::vector<ListedWindow> listed(WindowServer& server, std::uint32_t option) {
  std::vector<ListedWindow> out;
  auto list = server.copyWindowInfo(option, kCGNullWindowID);
  if (!list || !list->isArray()) return out;
  for (const CFValue& entry : list->array()) {
    const CFValue* number = entry.find(kCGWindowNumber);
    const CFValue* pid = entry.find(kCGWindowOwnerPID);
    const CFValue* bounds = entry.find(kCGWindowBounds);
    if (!number || number->kind() != CFValue::Kind::Integer || !pid || pid->kind() != CFValue::Kind::Integer ||
        !bounds) {
      continue;
    }
    auto rect = rectFromDictionary(*bounds);
    if (!rect) continue;
    ListedWindow w;
    w.number = static_cast<CGWindowID>(number->integer());
    w.pid = static_cast<pid_t>(pid->integer());
    w.bounds = *rect;
    if (const CFValue* t = entry.find(kCGWindowName); t && t->isString()) w.title = t->string();
    if (const CFValue* l = entry.find(kCGWindowLayer); l && l->kind() == CFValue::Kind::Integer) w.layer = l->integer();
    if (const CFValue* on = entry.find(kCGWindowIsOnscreen); on && on->isBoolean()) w.onScreen = on->boolean();
    out.push_back(std::move(w));
  }
  return out;
}

SCRunningApplication scApplication(const RunningApplication& app) {
  return SCRunningApplication{app.pid, app.bundleIdentifier.value_or(""), app.localizedName.value_or("")};
}

CMSampleBuffer sample(CVPixelBuffer image, std::optional<SCFrameStatus> status) {
  CMSampleBuffer s;
  s.imageBuffer = std::move(image);
  if (status) {
    CFValue::Dictionary info{{std::string(SCStreamFrameInfoStatus), CFValue(static_cast<long long>(*status))}};
    s.attachments = CFValue(CFValue::Array{CFValue(std::move(info))});
  } else {
    s.attachments = CFValue(CFValue::Array{});
  }
  return s;
}

}  // namespace

// --- streams -------------------------------------------------------------------

class ScreenCaptureSim::Stream final : public SCStream, public std::enable_shared_from_this<Stream> {
 public:
  Stream(ScreenCaptureSim& owner, SCContentFilter filter, SCStreamConfiguration configuration,
         std::weak_ptr<SCStreamDelegate> delegate)
      : owner_(owner), filter_(std::move(filter)), configuration_(configuration), delegate_(std::move(delegate)) {}

  support::Result<void, NSError> addStreamOutput(std::weak_ptr<SCStreamOutput> output, SCStreamOutputType type,
                                                 std::shared_ptr<SerialQueue> queue) override {
    {
      std::scoped_lock lock(owner_.mutex_);
      if (owner_.addOutputFails_) {
        return support::Unexpected(NSError{std::string(SCStreamErrorDomain), SCStreamErrorInternalError});
      }
    }
    std::scoped_lock lock(mutex_);
    outputs_.push_back(Output{std::move(output), type, std::move(queue)});
    return {};
  }

  void startCapture(SCCompletion completion) override {
    std::optional<NSError> error;
    std::vector<SCFrameStatus> frames;
    {
      std::scoped_lock lock(owner_.mutex_);
      error = owner_.startError_;
      owner_.startError_.reset();
      frames = owner_.startFrames_;
    }
    owner_.deliver([self = shared_from_this(), error, frames, completion = std::move(completion)] {
      self->owner_.answering("start");
      if (!error) {
        // Held under the stream's lock, so that a stop cannot slip in between.
        std::scoped_lock lock(self->mutex_);
        if (!self->stopped_) {
          self->started_ = true;
          self->owner_.keepRunning(self);
        }
      }
      // Frames of a started stream may reach the outputs before its start
      // completion runs.
      if (!error) {
        for (SCFrameStatus status : frames) self->send(status, std::nullopt);
      }
      if (completion) completion(error);
    });
  }

  // Like the system's, a stop only ends a running stream: one whose start is
  // still under way answers an error and starts all the same.
  void stopCapture(SCCompletion completion) override {
    bool wasRunning;
    {
      std::scoped_lock lock(mutex_);
      wasRunning = started_ && !stopped_;
      if (wasRunning) stopped_ = true;
    }
    if (wasRunning) owner_.letGo(this);
    std::optional<NSError> error;
    if (!wasRunning) error = NSError{std::string(SCStreamErrorDomain), -3808};
    owner_.deliver([self = shared_from_this(), error, completion = std::move(completion)] {
      if (completion) completion(error);
    });
  }

  // Posts one sample to every screen output, on the output's queue.
  bool send(std::optional<SCFrameStatus> status, std::optional<bool> withImage) {
    std::vector<Output> outputs;
    {
      std::scoped_lock lock(mutex_);
      if (!started_ || stopped_) return false;
      outputs = outputs_;
    }
    bool image = withImage.value_or(status == SCFrameStatus::Complete || status == SCFrameStatus::Started);
    CMSampleBuffer s = sample(image ? owner_.paint(filter_, configuration_) : nullptr, status);
    for (const Output& o : outputs) {
      o.queue->async([self = shared_from_this(), output = o.output, type = o.type, s] {
        if (auto live = output.lock()) live->streamDidOutputSampleBuffer(*self, s, type);
      });
    }
    return true;
  }

  // The system ends the stream and tells the delegate.
  bool systemStop(const NSError& error) {
    {
      std::scoped_lock lock(mutex_);
      if (!started_ || stopped_) return false;
      stopped_ = true;
    }
    owner_.letGo(this);
    owner_.deliver([self = shared_from_this(), error] {
      if (auto delegate = self->delegate_.lock()) delegate->streamDidStopWithError(*self, error);
    });
    return true;
  }

  StreamInfo info() const {
    std::scoped_lock lock(mutex_);
    StreamInfo i;
    if (filter_.window) i.window = filter_.window->windowID;
    if (filter_.display) i.display = filter_.display->displayID;
    i.configuration = configuration_;
    i.started = started_;
    i.stopped = stopped_;
    i.outputs = outputs_.size();
    return i;
  }

  bool running() const {
    std::scoped_lock lock(mutex_);
    return started_ && !stopped_;
  }

  const SCContentFilter& filter() const { return filter_; }

 private:
  struct Output {
    std::weak_ptr<SCStreamOutput> output;
    SCStreamOutputType type;
    std::shared_ptr<SerialQueue> queue;
  };

  ScreenCaptureSim& owner_;
  const SCContentFilter filter_;
  const SCStreamConfiguration configuration_;
  const std::weak_ptr<SCStreamDelegate> delegate_;
  mutable std::mutex mutex_;
  std::vector<Output> outputs_;
  bool started_ = false;
  bool stopped_ = false;
};

// --- the service -------------------------------------------------------------------

ScreenCaptureSim::ScreenCaptureSim(Desktop& desktop)
    : desktop_(desktop), queue_(SerialQueue::create("com.apple.ScreenCaptureKit.sim")) {
  reset();
}

ScreenCaptureSim::~ScreenCaptureSim() {
  {
    std::scoped_lock lock(mutex_);
    held_.clear();
  }
  settleQueues();
}

void ScreenCaptureSim::reset() {
  std::deque<std::function<void()>> dropped;
  std::vector<std::shared_ptr<Stream>> running;
  {
    std::scoped_lock lock(mutex_);
    displayColours_.clear();
    windowColours_.clear();
    contentFails_ = false;
    displayImageFails_.clear();
    windowImageFails_.clear();
    addOutputFails_ = false;
    startError_.reset();
    hold_ = false;
    dropped.swap(held_);
    startFrames_ = {SCFrameStatus::Complete};
    streams_.clear();
    running.swap(running_);
    icons_.clear();
    answerHook_ = nullptr;
  }
}

void ScreenCaptureSim::setDisplayColour(CGDirectDisplayID display, Pixel colour) {
  std::scoped_lock lock(mutex_);
  displayColours_[display] = colour;
}

void ScreenCaptureSim::setWindowColour(CGWindowID window, Pixel colour) {
  std::scoped_lock lock(mutex_);
  windowColours_[window] = colour;
}

Pixel ScreenCaptureSim::displayColour(CGDirectDisplayID display) const {
  std::scoped_lock lock(mutex_);
  auto it = displayColours_.find(display);
  return it == displayColours_.end() ? madeColour(display) : it->second;
}

Pixel ScreenCaptureSim::windowColour(CGWindowID window) const {
  std::scoped_lock lock(mutex_);
  auto it = windowColours_.find(window);
  return it == windowColours_.end() ? madeColour(std::uint64_t{window} << 20) : it->second;
}

void ScreenCaptureSim::setShareableContentFails(bool fails) {
  std::scoped_lock lock(mutex_);
  contentFails_ = fails;
}

void ScreenCaptureSim::setDisplayImageFails(CGDirectDisplayID display, bool fails) {
  std::scoped_lock lock(mutex_);
  displayImageFails_[display] = fails;
}

void ScreenCaptureSim::setWindowImageFails(CGWindowID window, bool fails) {
  std::scoped_lock lock(mutex_);
  windowImageFails_[window] = fails;
}

void ScreenCaptureSim::setAddOutputFails(bool fails) {
  std::scoped_lock lock(mutex_);
  addOutputFails_ = fails;
}

void ScreenCaptureSim::setStartError(std::optional<NSError> error) {
  std::scoped_lock lock(mutex_);
  startError_ = std::move(error);
}

void ScreenCaptureSim::holdCompletions(bool hold) {
  std::scoped_lock lock(mutex_);
  hold_ = hold;
}

std::size_t ScreenCaptureSim::releaseCompletions() {
  std::deque<std::function<void()>> tasks;
  {
    std::scoped_lock lock(mutex_);
    tasks.swap(held_);
  }
  std::size_t n = tasks.size();
  for (auto& task : tasks) queue_->async(std::move(task));
  return n;
}

std::size_t ScreenCaptureSim::heldCompletions() const {
  std::scoped_lock lock(mutex_);
  return held_.size();
}

void ScreenCaptureSim::setStartFrames(std::vector<SCFrameStatus> statuses) {
  std::scoped_lock lock(mutex_);
  startFrames_ = std::move(statuses);
}

void ScreenCaptureSim::setAnswerHook(std::function<void(std::string_view)> hook) {
  std::scoped_lock lock(mutex_);
  answerHook_ = std::move(hook);
}

void ScreenCaptureSim::answering(std::string_view what) {
  std::function<void(std::string_view)> hook;
  {
    std::scoped_lock lock(mutex_);
    hook = answerHook_;
  }
  if (hook) hook(what);
}

void ScreenCaptureSim::deliver(std::function<void()> task) {
  {
    std::scoped_lock lock(mutex_);
    if (hold_) {
      held_.push_back(std::move(task));
      return;
    }
  }
  queue_->async(std::move(task));
}

void ScreenCaptureSim::keepRunning(const std::shared_ptr<Stream>& stream) {
  std::scoped_lock lock(mutex_);
  running_.push_back(stream);
}

void ScreenCaptureSim::letGo(const Stream* stream) {
  std::shared_ptr<Stream> last;  // let go outside the lock
  std::scoped_lock lock(mutex_);
  auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& s) { return s.get() == stream; });
  if (it == running_.end()) return;
  last = std::move(*it);
  running_.erase(it);
}

std::vector<ScreenCaptureSim::StreamInfo> ScreenCaptureSim::streams() const {
  std::vector<std::shared_ptr<Stream>> live;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& w : streams_) {
      if (auto s = w.lock()) live.push_back(std::move(s));
    }
  }
  std::vector<StreamInfo> out;
  for (const auto& s : live) out.push_back(s->info());
  return out;
}

std::vector<std::shared_ptr<ScreenCaptureSim::Stream>> ScreenCaptureSim::runningStreams(CGWindowID window) {
  std::vector<std::shared_ptr<Stream>> live;
  {
    std::scoped_lock lock(mutex_);
    std::erase_if(streams_, [](const std::weak_ptr<Stream>& w) { return w.expired(); });
    for (const auto& w : streams_) {
      if (auto s = w.lock()) live.push_back(std::move(s));
    }
  }
  std::erase_if(live, [&](const std::shared_ptr<Stream>& s) {
    return !s->running() || !s->filter().window || s->filter().window->windowID != window;
  });
  return live;
}

std::size_t ScreenCaptureSim::sendFrame(CGWindowID window, SCFrameStatus status, std::optional<bool> withImage) {
  std::size_t n = 0;
  for (const auto& s : runningStreams(window)) n += s->send(status, withImage) ? 1 : 0;
  return n;
}

std::size_t ScreenCaptureSim::sendSampleWithoutAttachments(CGWindowID window) {
  std::size_t n = 0;
  for (const auto& s : runningStreams(window)) n += s->send(std::nullopt, true) ? 1 : 0;
  return n;
}

std::size_t ScreenCaptureSim::stopStreams(CGWindowID window, const NSError& error) {
  std::size_t n = 0;
  for (const auto& s : runningStreams(window)) n += s->systemStop(error) ? 1 : 0;
  return n;
}

void ScreenCaptureSim::setApplicationIcon(pid_t pid, std::optional<Pixel> colour) {
  std::scoped_lock lock(mutex_);
  icons_[pid] = colour;
}

// --- what the desktop shows ------------------------------------------------------------

std::shared_ptr<const SCShareableContent> ScreenCaptureSim::content(bool excludeDesktopWindows,
                                                                    bool onScreenWindowsOnly) {
  {
    std::scoped_lock lock(mutex_);
    if (contentFails_) return nullptr;
  }
  auto content = std::make_shared<SCShareableContent>();
  std::uint32_t count = 0;
  if (desktop_.getActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess) return nullptr;
  std::vector<CGDirectDisplayID> ids(count);
  if (count > 0 && desktop_.getActiveDisplayList(count, ids.data(), &count) != kCGErrorSuccess) return nullptr;
  ids.resize(count);
  for (CGDirectDisplayID id : ids) {
    Rect bounds = desktop_.displayBounds(id);
    content->displays.push_back(SCDisplay{id, bounds, static_cast<std::size_t>(std::max(bounds.size.width, 0.0)),
                                          static_cast<std::size_t>(std::max(bounds.size.height, 0.0))});
  }
  std::uint32_t option = (excludeDesktopWindows ? kCGWindowListExcludeDesktopElements : 0) |
                         (onScreenWindowsOnly ? kCGWindowListOptionOnScreenOnly : 0);
  for (const ListedWindow& w : listed(desktop_, option)) {
    SCWindow window;
    window.windowID = w.number;
    window.frame = w.bounds;
    window.title = w.title;
    window.windowLayer = w.layer;
    window.onScreen = w.onScreen;
    if (auto app = desktop_.runningApplication(w.pid)) window.owningApplication = scApplication(*app);
    content->windows.push_back(std::move(window));
  }
  for (const RunningApplication& app : desktop_.runningApplications()) {
    content->applications.push_back(scApplication(app));
  }
  return content;
}

CGImage ScreenCaptureSim::paint(const SCContentFilter& filter, const SCStreamConfiguration& configuration) {
  if (filter.window) {
    const SCWindow& window = *filter.window;
    std::size_t width = side(configuration.width, window.frame.size.width);
    std::size_t height = side(configuration.height, window.frame.size.height);
    auto bitmap = Bitmap::create(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    if (!bitmap) return nullptr;
    double w = static_cast<double>(width), h = static_cast<double>(height);
    double x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (configuration.scalesToFit && configuration.preservesAspectRatio && window.frame.size.width > 0 &&
        window.frame.size.height > 0) {
      double scale = std::min(w / window.frame.size.width, h / window.frame.size.height);
      double fw = window.frame.size.width * scale, fh = window.frame.size.height * scale;
      x0 = (w - fw) / 2;
      y0 = (h - fh) / 2;
      x1 = x0 + fw;
      y1 = y0 + fh;
    }
    fillRect(*bitmap, x0, y0, x1, y1, windowColour(window.windowID));
    return std::make_shared<const Bitmap>(std::move(*bitmap));
  }
  if (!filter.display) return nullptr;
  const SCDisplay& display = *filter.display;
  Rect source = configuration.sourceRect.value_or(Rect{{0, 0}, display.frame.size});
  if (!(source.size.width > 0) || !(source.size.height > 0)) return nullptr;
  std::size_t width = side(configuration.width, source.size.width);
  std::size_t height = side(configuration.height, source.size.height);
  auto bitmap = Bitmap::create(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
  if (!bitmap) return nullptr;
  bitmap->fill(displayColour(display.displayID));
  const double sx = static_cast<double>(width) / source.size.width;
  const double sy = static_cast<double>(height) / source.size.height;
  const double ox = display.frame.origin.x + source.origin.x;
  const double oy = display.frame.origin.y + source.origin.y;
  auto windows = listed(desktop_, kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements);
  // The list runs front to back; paint back to front.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    bool excluded = std::any_of(filter.excludedWindows.begin(), filter.excludedWindows.end(),
                                [&](const SCWindow& e) { return e.windowID == it->number; });
    if (excluded) continue;
    const Rect& r = it->bounds;
    fillRect(*bitmap, (r.origin.x - ox) * sx, (r.origin.y - oy) * sy, (r.origin.x + r.size.width - ox) * sx,
             (r.origin.y + r.size.height - oy) * sy, windowColour(it->number));
  }
  return std::make_shared<const Bitmap>(std::move(*bitmap));
}

// --- ScreenCapture -------------------------------------------------------------------

void ScreenCaptureSim::getShareableContent(
    bool excludeDesktopWindows, bool onScreenWindowsOnly,
    std::function<void(std::shared_ptr<const SCShareableContent>, std::optional<NSError>)> completion) {
  deliver([this, excludeDesktopWindows, onScreenWindowsOnly, completion = std::move(completion)] {
    answering("content");
    auto answer = content(excludeDesktopWindows, onScreenWindowsOnly);
    std::optional<NSError> error;
    if (!answer) error = NSError{std::string(SCStreamErrorDomain), SCStreamErrorInternalError};
    completion(std::move(answer), error);
  });
}

void ScreenCaptureSim::captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                                    std::function<void(CGImage, std::optional<NSError>)> completion) {
  deliver([this, filter, configuration, completion = std::move(completion)] {
    answering("image");
    bool fails = false;
    {
      std::scoped_lock lock(mutex_);
      if (filter.display) {
        auto it = displayImageFails_.find(filter.display->displayID);
        fails = it != displayImageFails_.end() && it->second;
      } else if (filter.window) {
        auto it = windowImageFails_.find(filter.window->windowID);
        fails = it != windowImageFails_.end() && it->second;
      }
    }
    CGImage image = fails ? nullptr : paint(filter, configuration);
    std::optional<NSError> error;
    if (!image) error = NSError{std::string(SCStreamErrorDomain), SCStreamErrorInternalError};
    completion(std::move(image), error);
  });
}

std::shared_ptr<SCStream> ScreenCaptureSim::createStream(const SCContentFilter& filter,
                                                         const SCStreamConfiguration& configuration,
                                                         std::weak_ptr<SCStreamDelegate> delegate) {
  auto stream = std::make_shared<Stream>(*this, filter, configuration, std::move(delegate));
  std::scoped_lock lock(mutex_);
  std::erase_if(streams_, [](const std::weak_ptr<Stream>& w) { return w.expired(); });
  streams_.push_back(stream);
  return stream;
}

// --- icons -------------------------------------------------------------------------------

CGImage ScreenCaptureSim::icon(pid_t pid, std::size_t width, std::size_t height) {
  std::optional<Pixel> colour;
  {
    std::scoped_lock lock(mutex_);
    auto it = icons_.find(pid);
    if (it != icons_.end()) colour = it->second;
  }
  if (!colour) {
    bool scripted;
    {
      std::scoped_lock lock(mutex_);
      scripted = icons_.contains(pid);
    }
    if (scripted || !desktop_.runningApplication(pid)) return nullptr;
    colour = madeColour(static_cast<std::uint64_t>(pid) << 8);
  }
  auto bitmap = Bitmap::create(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
  if (!bitmap) return nullptr;
  bitmap->fill(*colour);
  return std::make_shared<const Bitmap>(std::move(*bitmap));
}

// --- the process-wide instance ------------------------------------------------------------

ScreenCaptureSim& sharedCapture() {
  static ScreenCaptureSim* capture = new ScreenCaptureSim(shared());  // never destroyed, like shared()
  return *capture;
}

}  // namespace platform::sim

namespace platform {

ScreenCapture& screenCapture() { return sim::sharedCapture(); }
ApplicationIcons& applicationIcons() { return sim::sharedCapture(); }

}  // namespace platform
