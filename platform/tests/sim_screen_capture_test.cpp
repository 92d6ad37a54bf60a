#include "platform/sim/screen_capture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace platform::sim {
namespace {

using support::image::opaque;
using support::image::Pixel;

class ScreenCaptureSimTest : public ::testing::Test {
 protected:
  ScreenCaptureSimTest() : capture(desktop) {
    desktop.addDisplay(ScriptedDisplay{1, Rect{{0, 0}, {100, 50}}, 200});
    desktop.addApplication(ScriptedApplication{.pid = 42, .bundleIdentifier = "com.example.app"});
    desktop.addWindow(ScriptedWindow{.number = 7, .pid = 42, .bounds = Rect{{10, 10}, {20, 10}}, .title = "Seven"});
    desktop.addWindow(ScriptedWindow{.number = 8, .pid = 42, .bounds = Rect{{0, 0}, {50, 50}}, .onScreen = false});
    capture.setDisplayColour(1, opaque(0, 0, 255));
    capture.setWindowColour(7, opaque(255, 0, 0));
  }

  std::shared_ptr<const SCShareableContent> content(bool onScreenOnly) {
    std::promise<std::shared_ptr<const SCShareableContent>> got;
    capture.getShareableContent(true, onScreenOnly,
                                [&](auto c, std::optional<NSError>) { got.set_value(std::move(c)); });
    return got.get_future().get();
  }

  CGImage image(const SCContentFilter& filter, const SCStreamConfiguration& config) {
    std::promise<CGImage> got;
    capture.captureImage(filter, config, [&](CGImage i, std::optional<NSError>) { got.set_value(std::move(i)); });
    return got.get_future().get();
  }

  Desktop desktop;
  ScreenCaptureSim capture;
};

TEST_F(ScreenCaptureSimTest, ContentListsDisplaysWindowsAndOwnersOnAnotherThread) {
  std::thread::id answered;
  std::promise<void> done;
  capture.getShareableContent(true, true, [&](auto, std::optional<NSError>) {
    answered = std::this_thread::get_id();
    done.set_value();
  });
  done.get_future().wait();
  EXPECT_NE(answered, std::this_thread::get_id());

  auto onScreen = content(true);
  ASSERT_TRUE(onScreen);
  ASSERT_EQ(onScreen->displays.size(), 1u);
  EXPECT_EQ(onScreen->displays[0].displayID, 1u);
  ASSERT_EQ(onScreen->windows.size(), 1u);
  EXPECT_EQ(onScreen->windows[0].windowID, 7u);
  ASSERT_TRUE(onScreen->windows[0].owningApplication);
  EXPECT_EQ(onScreen->windows[0].owningApplication->processID, 42);
  EXPECT_EQ(content(false)->windows.size(), 2u);

  capture.setShareableContentFails(true);
  EXPECT_EQ(content(true), nullptr);
}

TEST_F(ScreenCaptureSimTest, DisplayImagePaintsWindowsOverTheDisplayAndLeavesExcludedOnesOut) {
  auto c = content(true);
  SCStreamConfiguration config;
  config.width = 200;
  config.height = 100;
  auto shown = image(SCContentFilter::forDisplay(c->displays[0], {}), config);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width(), 200u);
  EXPECT_EQ(shown->at(0, 0), opaque(0, 0, 255));
  EXPECT_EQ(shown->at(30, 25), opaque(255, 0, 0));  // point (15, 12.5) is inside window 7

  auto hidden = image(SCContentFilter::forDisplay(c->displays[0], {c->windows[0]}), config);
  EXPECT_EQ(hidden->at(30, 25), opaque(0, 0, 255));

  capture.setDisplayImageFails(1, true);
  EXPECT_EQ(image(SCContentFilter::forDisplay(c->displays[0], {}), config), nullptr);
}

TEST_F(ScreenCaptureSimTest, HeldCompletionsArriveOnlyWhenReleased) {
  capture.holdCompletions(true);
  std::atomic<int> answers{0};
  capture.getShareableContent(true, true, [&](auto, std::optional<NSError>) { ++answers; });
  EXPECT_EQ(capture.heldCompletions(), 1u);
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(answers.load(), 0);
  EXPECT_EQ(capture.releaseCompletions(), 1u);
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(answers.load(), 1);
}

struct Recorder final : SCStreamOutput, SCStreamDelegate {
  std::mutex mutex;
  std::vector<std::int64_t> statuses;
  std::vector<std::int64_t> stops;
  void streamDidOutputSampleBuffer(SCStream&, const CMSampleBuffer& sample, SCStreamOutputType) override {
    std::scoped_lock lock(mutex);
    const CFValue* status = sample.attachments.isArray() && !sample.attachments.array().empty()
                                ? sample.attachments.array()[0].find(SCStreamFrameInfoStatus)
                                : nullptr;
    statuses.push_back(status ? status->integer() : -1);
  }
  void streamDidStopWithError(SCStream&, const NSError& error) override {
    std::scoped_lock lock(mutex);
    stops.push_back(error.code);
  }
};

TEST_F(ScreenCaptureSimTest, StreamsDeliverStartFramesScriptedFramesAndSystemStops) {
  auto c = content(false);
  auto recorder = std::make_shared<Recorder>();
  auto queue = SerialQueue::create("test.frames");
  auto stream = capture.createStream(SCContentFilter::forWindow(c->windows[0]), SCStreamConfiguration{}, recorder);
  ASSERT_TRUE(stream->addStreamOutput(recorder, SCStreamOutputType::Screen, queue));
  EXPECT_EQ(capture.sendFrame(7, SCFrameStatus::Complete), 0u);  // not started yet
  std::promise<bool> started;
  stream->startCapture([&](std::optional<NSError> e) { started.set_value(!e); });
  ASSERT_TRUE(started.get_future().get());
  EXPECT_EQ(capture.sendFrame(7, SCFrameStatus::Idle), 1u);
  EXPECT_EQ(capture.stopStreams(7, NSError{std::string(SCStreamErrorDomain), SCStreamErrorUserStopped}), 1u);
  EXPECT_EQ(capture.sendFrame(7, SCFrameStatus::Complete), 0u);
  ASSERT_TRUE(settleQueues());
  std::scoped_lock lock(recorder->mutex);
  EXPECT_EQ(recorder->statuses, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(recorder->stops, (std::vector<std::int64_t>{SCStreamErrorUserStopped}));
}

TEST_F(ScreenCaptureSimTest, ARunningStreamIsHeldUntilStoppedAndAnEarlyStopDoesNotPreventTheStart) {
  auto c = content(false);
  auto recorder = std::make_shared<Recorder>();
  auto queue = SerialQueue::create("test.frames");
  capture.holdCompletions(true);
  {
    auto stream = capture.createStream(SCContentFilter::forWindow(c->windows[0]), SCStreamConfiguration{}, recorder);
    ASSERT_TRUE(stream->addStreamOutput(recorder, SCStreamOutputType::Screen, queue));
    stream->startCapture(nullptr);
    std::optional<NSError> stopError;
    stream->stopCapture([&](std::optional<NSError> e) { stopError = e; });
    capture.holdCompletions(false);
    capture.releaseCompletions();
    ASSERT_TRUE(settleQueues());
    ASSERT_TRUE(stopError);  // the stream was not running yet
  }
  // The system keeps the started stream although nobody else holds it.
  auto streams = capture.streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].started);
  EXPECT_FALSE(streams[0].stopped);
  EXPECT_EQ(capture.stopStreams(7, NSError{std::string(SCStreamErrorDomain), SCStreamErrorInternalError}), 1u);
  ASSERT_TRUE(settleQueues());
  EXPECT_TRUE(capture.streams().empty());
}

TEST_F(ScreenCaptureSimTest, IconsComeFromRunningApplicationsUnlessTakenAway) {
  auto icon = capture.icon(42, 72, 72);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 72u);
  EXPECT_EQ(capture.icon(99, 72, 72), nullptr);
  capture.setApplicationIcon(42, std::nullopt);
  EXPECT_EQ(capture.icon(42, 72, 72), nullptr);
}

}  // namespace
}  // namespace platform::sim
