#pragma once

#include <memory>
#include <mutex>

#include "platform/dispatch.hpp"
#include "platform/screen_capture.hpp"

namespace deskpilot {

// Takes one frame of a window through a short-lived stream; this works for
// windows on another Space, which the screenshot manager cannot reach. The
// stream's callbacks hold the object, so a frame or start completion that
// arrives after the capture gave up finds it still there.
class WindowScreenshot final : public platform::SCStreamOutput, public std::enable_shared_from_this<WindowScreenshot> {
 public:
  // How long the first frame may take.
  static constexpr double kFrameWaitSeconds = 2.0;
  static constexpr const char* kQueueLabel = "deskpilot.screenshot";

  static std::shared_ptr<WindowScreenshot> create(platform::Dispatch& dispatch);

  // The first complete frame of the window as an image, or nothing.
  platform::CGImage capture(platform::ScreenCapture& screenCapture, const platform::SCWindow& window,
                            platform::SCStreamConfiguration configuration);

  void streamDidOutputSampleBuffer(platform::SCStream& stream, const platform::CMSampleBuffer& sample,
                                   platform::SCStreamOutputType type) override;

 private:
  explicit WindowScreenshot(std::unique_ptr<platform::Semaphore> ready) : ready_(std::move(ready)) {}
  void finish(const std::shared_ptr<platform::SCStream>& stream);

  const std::unique_ptr<platform::Semaphore> ready_;  // signalled by the first frame or a failed start
  std::mutex lock_;                                   // guards the fields below
  platform::CVPixelBuffer frame_;
  bool stopped_ = false;
};

}  // namespace deskpilot
