#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_desk.hpp"
#include "capture/preview_stream.hpp"
#include "capture/preview_window.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The live window preview: pinned windows by token, at most one stream at a
// time, and the count of streams the user revoked.
//
// Lock order: previewLock, then the registry's lock; previewLock, then a
// stream's lock. Nothing takes previewLock while holding either of those.
class Preview {
 public:
  // At most this many windows are pinned at a time.
  static constexpr std::size_t kMaxPins = 2;
  // "title", "appId" and "appName" keep this many user-perceived characters.
  static constexpr std::size_t kTextLimit = 256;

  explicit Preview(CaptureDesk desk);
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // {"retained": bool}: pins the window of a stored observation to the token
  // when the request has both ids, else unpins the token.
  support::json::Value pin(std::string_view request);
  // {"window": object or null}. Ends the request id.
  support::json::Value read(std::string_view token, std::uint64_t request);
  // {"started": bool}. Ends the request id.
  support::json::Value start(std::string_view token, std::uint64_t request);
  void stop(std::string_view token);

  struct FrameAnswer {
    support::json::Value state;
    std::shared_ptr<const std::vector<std::uint8_t>> jpeg;  // only when newer than `last`
  };
  FrameAnswer frame(std::string_view token, std::int32_t last);

  std::uint32_t revocationCount();

 private:
  struct Shared {
    std::mutex previewLock;  // guards the fields below; taken before the registry's and a stream's lock
    std::map<std::string, PreviewWindow, std::less<>> previewWindows;
    std::map<std::string, std::shared_ptr<PreviewStream>, std::less<>> previewStreams;
    std::uint32_t previewRevocationCount = 0;
  };

  support::json::Value readWindow(std::string_view token, std::uint64_t request);
  support::json::Value startStream(std::string_view token, std::uint64_t request);

  CaptureDesk desk_;
  std::shared_ptr<Shared> shared_;
};

// The process-wide preview on the process-wide capture desk, created on
// first use and never destroyed.
Preview& preview();

}  // namespace deskpilot
