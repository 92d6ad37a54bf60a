#include "capture/preview_stream.hpp"

#include <algorithm>
#include <cmath>

#include "capture/complete_frame.hpp"
#include "support/image/jpeg_encoder.hpp"

namespace deskpilot {

using namespace platform;

std::shared_ptr<PreviewStream> PreviewStream::create(Revocations revoked) {
  return std::shared_ptr<PreviewStream>(new PreviewStream(std::move(revoked)));
}

PreviewStream::PreviewStream(Revocations revoked)
    : revoked_(std::move(revoked)), queue_(SerialQueue::create(kQueueLabel)) {}

std::optional<std::pair<std::size_t, std::size_t>> PreviewStream::pixelSize(const Rect& bounds) {
  double w = bounds.width, h = bounds.height;
  // Bounds from the window server are finite and positive; anything else
  // cannot be streamed.
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return std::nullopt;
  double scale = std::min(kLongestSidePixels / std::max(w, h), kMaxScale);
  double pw = std::trunc(w * scale), ph = std::trunc(h * scale);
  if (!(pw < 9.0e15) || !(ph < 9.0e15)) return std::nullopt;
  return std::pair{static_cast<std::size_t>(std::max(1.0, pw)), static_cast<std::size_t>(std::max(1.0, ph))};
}

void PreviewStream::start(const CaptureDesk& desk, const PreviewWindow& target, const Rect& bounds) {
  desk.screenCapture.getShareableContent(
      true, false,
      [self = shared_from_this(), desk, target, bounds](std::shared_ptr<const SCShareableContent> content,
                                                        std::optional<NSError>) {
        self->contentArrived(desk, target, bounds, content);
      });
}

void PreviewStream::contentArrived(const CaptureDesk& desk, const PreviewWindow& target, const Rect& bounds,
                                   const std::shared_ptr<const SCShareableContent>& content) {
  if (!content) return stop();
  const SCWindow* window = nullptr;
  for (const SCWindow& w : content->windows) {
    // A window number may be reused by another process.
    if (w.windowID == target.captureWindowId && w.owningApplication && w.owningApplication->processID == target.pid) {
      window = &w;
      break;
    }
  }
  if (!window || !validatedPreviewWindow(desk.desk, target)) return stop();
  auto size = pixelSize(bounds);
  if (!size) return stop();

  SCStreamConfiguration configuration;
  configuration.width = size->first;
  configuration.height = size->second;
  configuration.minimumFrameInterval = CMTime{1, 10};
  configuration.pixelFormat = kCVPixelFormatType_32BGRA;
  configuration.queueDepth = 3;
  configuration.ignoreShadowsSingleWindow = true;
  configuration.showsCursor = false;
  std::shared_ptr<SCStream> stream =
      desk.screenCapture.createStream(SCContentFilter::forWindow(*window), configuration, weak_from_this());
  if (!stream) return stop();

  {
    std::scoped_lock hold(lock_);
    if (stopped_) return;
  }
  // No platform call under the lock; a stop that slips in between is caught
  // below or by the start handler.
  bool added = stream->addStreamOutput(weak_from_this(), SCStreamOutputType::Screen, queue_).has_value();
  {
    std::scoped_lock hold(lock_);
    if (stopped_) return;
    if (!added) {
      stopped_ = true;
      return;
    }
    stream_ = stream;
  }
  stream->startCapture([self = shared_from_this(), stream](std::optional<NSError> error) {
    if (error) return self->stop();
    bool ended;
    {
      std::scoped_lock hold(self->lock_);
      ended = self->stopped_;
    }
    if (ended) stream->stopCapture(nullptr);
  });
}

void PreviewStream::stop() {
  std::shared_ptr<SCStream> stream;
  {
    std::scoped_lock hold(lock_);
    stopped_ = true;
    latest_.reset();
    stream = std::move(stream_);
    stream_ = nullptr;
  }
  if (stream) stream->stopCapture(nullptr);
}

PreviewStream::Frame PreviewStream::latest() const {
  std::scoped_lock hold(lock_);
  Frame f;
  f.stopped = stopped_;
  if (latest_) {
    f.sequence = latest_->first;
    f.jpeg = latest_->second;
  }
  return f;
}

void PreviewStream::streamDidOutputSampleBuffer(SCStream&, const CMSampleBuffer& sample, SCStreamOutputType type) {
  if (type != SCStreamOutputType::Screen) return;
  {
    std::scoped_lock hold(lock_);
    if (stopped_) return;
  }
  CVPixelBuffer frame = completeFrame(sample);
  if (!frame) return;
  // Encoding happens outside the lock.
  auto jpeg = support::image::encodeJpeg(*frame, kJpegQuality);
  if (!jpeg) return;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*jpeg));
  std::scoped_lock hold(lock_);
  if (stopped_) return;
  ++sequence_;
  latest_.emplace(sequence_, std::move(bytes));
}

void PreviewStream::streamDidStopWithError(SCStream&, const NSError& error) {
  if (error.domain == SCStreamErrorDomain && error.code == SCStreamErrorUserStopped && revoked_) revoked_();
  stop();
}

}  // namespace deskpilot
