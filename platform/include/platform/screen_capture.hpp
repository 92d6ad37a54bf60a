#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf_value.hpp"
#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/serial_queue.hpp"
#include "support/image/bitmap.hpp"
#include "support/result.hpp"

// ScreenCaptureKit: shareable content, content filters, the screenshot
// manager and streams. Every completion handler and stream callback arrives
// on a queue of the service, never on the calling thread, and may arrive
// after the caller stopped waiting for it.
namespace platform {

using CGWindowID = std::uint32_t;

// A CGImage and a CVPixelBuffer: premultiplied 32-bit BGRA pixels.
using CGImage = std::shared_ptr<const support::image::Bitmap>;
using CVPixelBuffer = std::shared_ptr<const support::image::Bitmap>;

struct NSError {
  std::string domain;
  std::int64_t code = 0;
};

inline constexpr std::string_view SCStreamErrorDomain = "com.apple.ScreenCaptureKit.SCStreamErrorDomain";
inline constexpr std::int64_t SCStreamErrorUserStopped = -3817;
inline constexpr std::int64_t SCStreamErrorFailedToStart = -3802;
inline constexpr std::int64_t SCStreamErrorInternalError = -3805;

// SCFrameStatus, stored under SCStreamFrameInfoStatus in a sample's first
// attachment dictionary.
enum class SCFrameStatus : std::int64_t { Complete = 0, Idle = 1, Blank = 2, Suspended = 3, Started = 4, Stopped = 5 };
inline constexpr std::string_view SCStreamFrameInfoStatus = "SCStreamFrameInfoStatus";

enum class SCStreamOutputType : std::int64_t { Screen = 0, Audio = 1, Microphone = 2 };

inline constexpr std::uint32_t kCVPixelFormatType_32BGRA = 0x42475241;  // 'BGRA'

struct SCRunningApplication {
  pid_t processID = 0;
  std::string bundleIdentifier;
  std::string applicationName;
};

struct SCDisplay {
  CGDirectDisplayID displayID = 0;
  Rect frame{};  // desktop points
  std::size_t width = 0;
  std::size_t height = 0;
};

struct SCWindow {
  CGWindowID windowID = 0;
  Rect frame{};
  std::optional<std::string> title{};
  std::int64_t windowLayer = 0;
  std::optional<SCRunningApplication> owningApplication{};
  bool onScreen = true;
};

struct SCShareableContent {
  std::vector<SCDisplay> displays;
  std::vector<SCWindow> windows;
  std::vector<SCRunningApplication> applications;
};

// SCContentFilter: one display without some windows, or one window wherever
// it is (desktop-independent).
struct SCContentFilter {
  std::optional<SCDisplay> display{};
  std::vector<SCWindow> excludedWindows{};
  std::optional<SCWindow> window{};

  // initWithDisplay:excludingWindows:
  static SCContentFilter forDisplay(const SCDisplay& display, std::vector<SCWindow> excluding) {
    return SCContentFilter{display, std::move(excluding), std::nullopt};
  }
  // initWithDesktopIndependentWindow:
  static SCContentFilter forWindow(const SCWindow& window) { return SCContentFilter{std::nullopt, {}, window}; }
};

struct CMTime {
  std::int64_t value = 0;
  std::int32_t timescale = 0;
};

struct SCStreamConfiguration {
  std::size_t width = 0;  // pixels; 0: the source's size in points
  std::size_t height = 0;
  std::optional<Rect> sourceRect{};  // display-local points; none: the whole display
  bool scalesToFit = false;
  bool preservesAspectRatio = true;
  bool ignoreShadowsSingleWindow = false;
  bool showsCursor = true;
  std::uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
  CMTime minimumFrameInterval{};
  std::int64_t queueDepth = 8;
};

// A CMSampleBuffer of a stream: its image buffer, when it has one, and its
// sample attachments (an array of dictionaries).
struct CMSampleBuffer {
  CVPixelBuffer imageBuffer{};
  CFValue attachments{};
};

class SCStream;

// SCStreamOutput: receives the samples of a stream on the queue it was added
// with.
class SCStreamOutput {
 public:
  virtual ~SCStreamOutput() = default;
  virtual void streamDidOutputSampleBuffer(SCStream& stream, const CMSampleBuffer& sample, SCStreamOutputType type) = 0;
};

// SCStreamDelegate: told when the system stops a stream.
class SCStreamDelegate {
 public:
  virtual ~SCStreamDelegate() = default;
  virtual void streamDidStopWithError(SCStream& stream, const NSError& error) = 0;
};

using SCCompletion = std::function<void(std::optional<NSError>)>;

// SCStream. Outputs and the delegate are held weakly, as the system holds
// them: their owner keeps them alive.
class SCStream {
 public:
  virtual ~SCStream() = default;
  // addStreamOutput:type:sampleHandlerQueue:error:
  virtual support::Result<void, NSError> addStreamOutput(std::weak_ptr<SCStreamOutput> output, SCStreamOutputType type,
                                                         std::shared_ptr<SerialQueue> queue) = 0;
  // startCaptureWithCompletionHandler:
  virtual void startCapture(SCCompletion completion) = 0;
  // stopCaptureWithCompletionHandler:
  virtual void stopCapture(SCCompletion completion) = 0;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // SCShareableContent getShareableContentExcludingDesktopWindows:
  // onScreenWindowsOnly:completionHandler:
  virtual void getShareableContent(
      bool excludeDesktopWindows, bool onScreenWindowsOnly,
      std::function<void(std::shared_ptr<const SCShareableContent>, std::optional<NSError>)> completion) = 0;

  // SCScreenshotManager captureImageWithFilter:configuration:
  // completionHandler:
  virtual void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                            std::function<void(CGImage, std::optional<NSError>)> completion) = 0;

  // initWithFilter:configuration:delegate:
  virtual std::shared_ptr<SCStream> createStream(const SCContentFilter& filter,
                                                 const SCStreamConfiguration& configuration,
                                                 std::weak_ptr<SCStreamDelegate> delegate) = 0;
};

// NSRunningApplication's icon drawn into a bitmap of the given pixel size
// (sRGB, high interpolation quality); nothing when the application has no
// icon or drawing fails.
class ApplicationIcons {
 public:
  virtual ~ApplicationIcons() = default;
  virtual CGImage icon(pid_t pid, std::size_t width, std::size_t height) = 0;
};

// The process-wide services, on the process-wide simulated desktop.
ScreenCapture& screenCapture();
ApplicationIcons& applicationIcons();

}  // namespace platform
