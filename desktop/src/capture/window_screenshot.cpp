#include "capture/window_screenshot.hpp"

#include "capture/complete_frame.hpp"

namespace deskpilot {

using namespace platform;

std::shared_ptr<WindowScreenshot> WindowScreenshot::create(Dispatch& dispatch) {
  return std::shared_ptr<WindowScreenshot>(new WindowScreenshot(dispatch.createSemaphore(0)));
}

CGImage WindowScreenshot::capture(ScreenCapture& screenCapture, const SCWindow& window,
                                  SCStreamConfiguration configuration) {
  configuration.pixelFormat = kCVPixelFormatType_32BGRA;
  std::shared_ptr<SCStream> stream =
      screenCapture.createStream(SCContentFilter::forWindow(window), configuration, std::weak_ptr<SCStreamDelegate>{});
  if (!stream) return nullptr;
  auto queue = SerialQueue::create(kQueueLabel);
  if (!stream->addStreamOutput(weak_from_this(), SCStreamOutputType::Screen, queue)) return nullptr;

  stream->startCapture([self = shared_from_this(), stream](std::optional<NSError> error) {
    if (error) {
      self->ready_->signal();
      return;
    }
    bool ended;
    {
      std::scoped_lock lock(self->lock_);
      ended = self->stopped_;
    }
    // The capture gave up before the stream was running.
    if (ended) stream->stopCapture(nullptr);
  });

  if (ready_->wait(kFrameWaitSeconds)) {
    CVPixelBuffer frame;
    {
      std::scoped_lock lock(lock_);
      frame = frame_;
    }
    if (frame) {
      finish(stream);
      // A pixel buffer is already an image over its whole extent.
      return frame;
    }
  }
  finish(stream);
  return nullptr;
}

void WindowScreenshot::finish(const std::shared_ptr<SCStream>& stream) {
  {
    std::scoped_lock lock(lock_);
    stopped_ = true;
  }
  stream->stopCapture(nullptr);
}

void WindowScreenshot::streamDidOutputSampleBuffer(SCStream&, const CMSampleBuffer& sample, SCStreamOutputType type) {
  if (type != SCStreamOutputType::Screen) return;
  CVPixelBuffer frame = completeFrame(sample);
  if (!frame) return;
  {
    std::scoped_lock lock(lock_);
    if (stopped_ || frame_) return;
    frame_ = std::move(frame);
  }
  ready_->signal();
}

}  // namespace deskpilot
