#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "capture/capture_desk.hpp"
#include "capture/preview_window.hpp"
#include "platform/screen_capture.hpp"

namespace deskpilot {

// One live preview: the output and delegate of a window stream. It keeps
// only the newest frame, as JPEG with its sequence number. Stopped is final.
class PreviewStream final : public platform::SCStreamOutput,
                            public platform::SCStreamDelegate,
                            public std::enable_shared_from_this<PreviewStream> {
 public:
  static constexpr const char* kQueueLabel = "deskpilot.preview.frames";
  static constexpr double kJpegQuality = 0.8;
  static constexpr double kLongestSidePixels = 1600;
  static constexpr double kMaxScale = 2.0;

  using Revocations = std::function<void()>;

  // `revoked` runs (on a system queue) when the user ends the sharing.
  static std::shared_ptr<PreviewStream> create(Revocations revoked);

  // Asks for the shareable content and starts streaming the window once it
  // comes, unless the stream was stopped meanwhile. Returns at once.
  void start(const CaptureDesk& desk, const PreviewWindow& target, const Rect& bounds);
  void stop();

  struct Frame {
    bool stopped = false;
    std::optional<std::int64_t> sequence;  // newest frame; none while waiting
    std::shared_ptr<const std::vector<std::uint8_t>> jpeg;
  };
  Frame latest() const;

  // The stream's pixel size for a window of `bounds` points: the longer side
  // 1600 pixels, at most twice the point size, at least 1 each.
  static std::optional<std::pair<std::size_t, std::size_t>> pixelSize(const Rect& bounds);

  void streamDidOutputSampleBuffer(platform::SCStream& stream, const platform::CMSampleBuffer& sample,
                                   platform::SCStreamOutputType type) override;
  void streamDidStopWithError(platform::SCStream& stream, const platform::NSError& error) override;

 private:
  explicit PreviewStream(Revocations revoked);
  void contentArrived(const CaptureDesk& desk, const PreviewWindow& target, const Rect& bounds,
                      const std::shared_ptr<const platform::SCShareableContent>& content);

  const Revocations revoked_;
  const std::shared_ptr<platform::SerialQueue> queue_;
  mutable std::mutex lock_;  // guards the fields below; taken after previewLock, never before
  std::shared_ptr<platform::SCStream> stream_;
  std::optional<std::pair<std::int64_t, std::shared_ptr<const std::vector<std::uint8_t>>>> latest_;
  std::int64_t sequence_ = 0;
  bool stopped_ = false;
};

}  // namespace deskpilot
