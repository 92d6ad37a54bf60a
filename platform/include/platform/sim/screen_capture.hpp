#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/screen_capture.hpp"
#include "platform/sim/desktop.hpp"

// Test-only scripting of the simulated ScreenCaptureKit and application icons.
// Product code never includes this header.
namespace platform::sim {

// Waits (at most `timeoutSeconds` of real time) until every task given to
// any serial queue has run, the capture service's own answers included.
bool settleQueues(double timeoutSeconds = 5.0);

// ScreenCaptureKit over a simulated desktop. Its pixel source paints each
// display in the display's colour and each on-screen window over it, back to
// front, in the window's colour; a window capture shows the window's colour
// alone. Shareable content is what the desktop shows when the answer is
// delivered.
class ScreenCaptureSim final : public ScreenCapture, public ApplicationIcons {
 public:
  explicit ScreenCaptureSim(Desktop& desktop);
  ~ScreenCaptureSim() override;

  // Back to the untouched state: default colours, no failures, nothing held.
  void reset();

  // --- pixels ---------------------------------------------------------------
  void setDisplayColour(CGDirectDisplayID display, support::image::Pixel colour);
  void setWindowColour(CGWindowID window, support::image::Pixel colour);
  // Unscripted displays and windows get a colour made from their number.
  support::image::Pixel displayColour(CGDirectDisplayID display) const;
  support::image::Pixel windowColour(CGWindowID window) const;

  // --- failures ---------------------------------------------------------------
  // The shareable-content request answers no content and an error.
  void setShareableContentFails(bool fails);
  // Screenshots of these filters answer no image.
  void setDisplayImageFails(CGDirectDisplayID display, bool fails);
  void setWindowImageFails(CGWindowID window, bool fails);
  void setAddOutputFails(bool fails);
  // The next stream starts answer this error.
  void setStartError(std::optional<NSError> error);

  // --- timing ---------------------------------------------------------------
  // While holding, completions are kept back instead of delivered, so that a
  // test can let a waiter give up first.
  void holdCompletions(bool hold);
  // Delivers every completion held back, in order, on the service's queue.
  std::size_t releaseCompletions();
  std::size_t heldCompletions() const;
  // Runs on the service's queue just before an answer is made: "content"
  // (shareable content), "image" (a screenshot) or "start" (a stream start),
  // so that a test can change the desktop at that moment.
  void setAnswerHook(std::function<void(std::string_view what)> hook);

  // --- streams ----------------------------------------------------------------
  // The frame statuses a stream sends as soon as it has started.
  void setStartFrames(std::vector<SCFrameStatus> statuses);
  struct StreamInfo {
    std::optional<CGWindowID> window;
    std::optional<CGDirectDisplayID> display;
    SCStreamConfiguration configuration;
    bool started = false;
    bool stopped = false;
    std::size_t outputs = 0;
  };
  // The streams that still exist; a started stream exists until it is
  // stopped, as the system keeps running streams.
  std::vector<StreamInfo> streams() const;
  // Sends a frame with the status to every running stream of the window; a
  // complete or started frame carries an image, others carry none unless
  // `withImage` says so. Gives the number of streams reached.
  std::size_t sendFrame(CGWindowID window, SCFrameStatus status, std::optional<bool> withImage = std::nullopt);
  // Sends a sample without attachments to every running stream of the window.
  std::size_t sendSampleWithoutAttachments(CGWindowID window);
  // The system stops every running stream of the window with the error and
  // tells its delegate.
  std::size_t stopStreams(CGWindowID window, const NSError& error);

  // --- icons -------------------------------------------------------------------
  // Running applications have a plain icon in a colour made from their pid
  // unless scripted; a scripted nothing takes the icon away.
  void setApplicationIcon(pid_t pid, std::optional<support::image::Pixel> colour);

  // --- ScreenCapture -------------------------------------------------------------
  void getShareableContent(
      bool excludeDesktopWindows, bool onScreenWindowsOnly,
      std::function<void(std::shared_ptr<const SCShareableContent>, std::optional<NSError>)> completion) override;
  void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                    std::function<void(CGImage, std::optional<NSError>)> completion) override;
  std::shared_ptr<SCStream> createStream(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                                         std::weak_ptr<SCStreamDelegate> delegate) override;

  // --- ApplicationIcons ------------------------------------------------------------
  CGImage icon(pid_t pid, std::size_t width, std::size_t height) override;

  class Stream;

 private:
  friend class Stream;
  // Runs `task` on the service's queue, or keeps it while holding.
  void deliver(std::function<void()> task);
  void answering(std::string_view what);
  std::shared_ptr<const SCShareableContent> content(bool excludeDesktopWindows, bool onScreenWindowsOnly);
  CGImage paint(const SCContentFilter& filter, const SCStreamConfiguration& configuration);
  std::vector<std::shared_ptr<Stream>> runningStreams(CGWindowID window);
  // The system holds a stream from its start until it stops.
  void keepRunning(const std::shared_ptr<Stream>& stream);
  void letGo(const Stream* stream);

  Desktop& desktop_;
  std::shared_ptr<SerialQueue> queue_;
  mutable std::mutex mutex_;
  std::map<CGDirectDisplayID, support::image::Pixel> displayColours_;
  std::map<CGWindowID, support::image::Pixel> windowColours_;
  bool contentFails_ = false;
  std::map<CGDirectDisplayID, bool> displayImageFails_;
  std::map<CGWindowID, bool> windowImageFails_;
  bool addOutputFails_ = false;
  std::optional<NSError> startError_;
  bool hold_ = false;
  std::deque<std::function<void()>> held_;
  std::vector<SCFrameStatus> startFrames_;
  std::vector<std::weak_ptr<Stream>> streams_;
  std::vector<std::shared_ptr<Stream>> running_;
  std::map<pid_t, std::optional<support::image::Pixel>> icons_;
  std::function<void(std::string_view)> answerHook_;
};

// The process-wide capture service over shared().
ScreenCaptureSim& sharedCapture();

}  // namespace platform::sim
