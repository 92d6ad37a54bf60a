#include "capture/preview.hpp"

#include <string>

#include "capture/capture.hpp"
#include "capture/character_limit.hpp"
#include "capture/preview_icon.hpp"
#include "core/decode.hpp"
#include "core/request_records.hpp"

namespace deskpilot {

using support::json::Object;
using support::json::Value;

namespace {

Value retained(bool yes) { return Value(Object{{"retained", yes}}); }
Value started(bool yes) { return Value(Object{{"started", yes}}); }
Value noWindow() { return Value(Object{{"window", nullptr}}); }

bool samePin(const PreviewWindow& a, const PreviewWindow& b) {
  return a.windowId == b.windowId && a.captureWindowId == b.captureWindowId && a.pid == b.pid &&
         a.processStart == b.processStart && a.ref == b.ref;
}

}  // namespace

Preview::Preview(CaptureDesk desk) : desk_(desk), shared_(std::make_shared<Shared>()) {}

Preview::~Preview() {
  std::map<std::string, std::shared_ptr<PreviewStream>, std::less<>> streams;
  {
    std::scoped_lock lock(shared_->previewLock);
    streams.swap(shared_->previewStreams);
  }
  for (auto& [token, stream] : streams) stream->stop();
}

Value Preview::pin(std::string_view text) {
  auto request = decode<PreviewRequest>(text);
  if (!request) return retained(false);
  std::shared_ptr<PreviewStream> removed;
  {
    std::scoped_lock lock(shared_->previewLock);
    if (request->observationId && request->windowId) {
      // Re-pinning a token counts as pinning too.
      if (shared_->previewWindows.size() >= kMaxPins) return retained(false);
      Registry& registry = desk_.desk.registry;
      auto observation = registry.observation(*request->observationId);
      if (!observation) return retained(false);
      auto element = observation->windows.find(*request->windowId);
      auto pid = observation->pids.find(*request->windowId);
      if (element == observation->windows.end() || pid == observation->pids.end()) return retained(false);
      auto start = observation->processStarts.find(pid->second);
      if (start == observation->processStarts.end()) return retained(false);
      auto number = windowServerNumber(registry.windowServerId(*request->windowId));
      if (!number) return retained(false);
      shared_->previewWindows.insert_or_assign(
          request->token,
          PreviewWindow{*request->windowId, *number, element->second, pid->second, start->second, std::nullopt});
      return retained(true);
    }
    shared_->previewWindows.erase(request->token);
    if (auto it = shared_->previewStreams.find(request->token); it != shared_->previewStreams.end()) {
      removed = std::move(it->second);
      shared_->previewStreams.erase(it);
    }
  }
  if (removed) removed->stop();
  return retained(false);
}

Value Preview::read(std::string_view token, std::uint64_t request) {
  Value answer = readWindow(token, request);
  desk_.desk.registry.finish(request);
  return answer;
}

Value Preview::readWindow(std::string_view token, std::uint64_t request) {
  std::optional<PreviewWindow> pinned;
  {
    std::scoped_lock lock(shared_->previewLock);
    if (auto it = shared_->previewWindows.find(token); it != shared_->previewWindows.end()) pinned = it->second;
  }
  Registry& registry = desk_.desk.registry;
  if (!pinned || registry.isCancelled(request)) return noWindow();
  auto valid = validatedPreviewWindow(desk_.desk, *pinned);
  if (!valid || registry.isCancelled(request)) return noWindow();

  const platform::RunningApplication& app = valid->application;
  std::string appId = app.bundleIdentifier
                          ? *app.bundleIdentifier
                          : std::to_string(pinned->pid) + ":" + std::to_string(pinned->processStart.seconds) + "." +
                                std::to_string(pinned->processStart.microseconds);

  std::string icon;
  if (pinned->iconPNG) {
    icon = *pinned->iconPNG;
  } else {
    icon = previewIcon(desk_.icons, pinned->pid);
    std::scoped_lock lock(shared_->previewLock);
    // Kept only for the pin it was made for: the token may have been pinned
    // to another window meanwhile.
    auto it = shared_->previewWindows.find(token);
    if (it != shared_->previewWindows.end() && samePin(it->second, *pinned)) it->second.iconPNG = icon;
  }

  Object window{
      {"windowId", pinned->windowId},
      {"captureWindowId", static_cast<std::int64_t>(pinned->captureWindowId)},
      {"bounds", json(valid->bounds)},
      {"title", firstCharacters(valid->title, kTextLimit)},
      {"appId", firstCharacters(appId, kTextLimit)},
      {"appName", firstCharacters(app.localizedName.value_or(""), kTextLimit)},
  };
  if (!icon.empty()) window.insert_or_assign("iconPNG", icon);
  return Value(Object{{"window", std::move(window)}});
}

Value Preview::start(std::string_view token, std::uint64_t request) {
  Value answer = startStream(token, request);
  desk_.desk.registry.finish(request);
  return answer;
}

Value Preview::startStream(std::string_view token, std::uint64_t request) {
  std::optional<PreviewWindow> pinned;
  {
    std::scoped_lock lock(shared_->previewLock);
    if (auto it = shared_->previewWindows.find(token); it != shared_->previewWindows.end()) pinned = it->second;
  }
  if (!pinned) return started(false);
  Registry& registry = desk_.desk.registry;
  if (registry.isCancelled(request)) return started(false);
  auto valid = validatedPreviewWindow(desk_.desk, *pinned);
  if (!valid || registry.isCancelled(request)) return started(false);

  std::weak_ptr<Shared> weak = shared_;
  auto stream = PreviewStream::create([weak] {
    if (auto shared = weak.lock()) {
      std::scoped_lock lock(shared->previewLock);
      ++shared->previewRevocationCount;  // wraps at 2^32
    }
  });
  {
    std::scoped_lock lock(shared_->previewLock);
    // One stream at a time, across all tokens, stopped ones included.
    if (!shared_->previewWindows.contains(token) || !shared_->previewStreams.empty()) return started(false);
    shared_->previewStreams.emplace(std::string(token), stream);
  }
  stream->start(desk_, *pinned, valid->bounds);
  return started(true);
}

void Preview::stop(std::string_view token) {
  std::shared_ptr<PreviewStream> removed;
  {
    std::scoped_lock lock(shared_->previewLock);
    auto it = shared_->previewStreams.find(token);
    if (it == shared_->previewStreams.end()) return;
    removed = std::move(it->second);
    shared_->previewStreams.erase(it);
  }
  removed->stop();
}

Preview::FrameAnswer Preview::frame(std::string_view token, std::int32_t last) {
  std::scoped_lock lock(shared_->previewLock);
  auto it = shared_->previewStreams.find(token);
  if (it == shared_->previewStreams.end()) return FrameAnswer{Value(Object{{"state", "stopped"}}), nullptr};
  // The stream's lock is taken inside previewLock, the allowed order.
  PreviewStream::Frame f = it->second->latest();
  if (f.stopped) return FrameAnswer{Value(Object{{"state", "stopped"}, {"sequence", std::int64_t{last}}}), nullptr};
  if (!f.sequence) return FrameAnswer{Value(Object{{"state", "waiting"}, {"sequence", std::int64_t{last}}}), nullptr};
  FrameAnswer answer{Value(Object{{"state", "live"}, {"sequence", *f.sequence}}), nullptr};
  if (*f.sequence > last) answer.jpeg = f.jpeg;
  return answer;
}

std::uint32_t Preview::revocationCount() {
  std::scoped_lock lock(shared_->previewLock);
  return shared_->previewRevocationCount;
}

Preview& preview() {
  static Preview* instance = new Preview(processCaptureDesk());  // never destroyed: streams outlive statics
  return *instance;
}

}  // namespace deskpilot
