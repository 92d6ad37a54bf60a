#include "capture/preview.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "capture/character_limit.hpp"
#include "capture/preview_icon.hpp"
#include "capture_fixture.hpp"
#include "core/envelope.hpp"
#include "support/text/base64.hpp"

namespace deskpilot {
namespace {

using namespace deskpilot::testing;
using platform::sim::settleQueues;
using support::json::Object;

const std::string kPinA = R"({"token":"a","observationId":"obs","windowId":"w7"})";

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() : preview(world.desk()) {}
  ~PreviewTest() override {
    // Streams go before the desktop they answer on.
    preview.reset();
    settleQueues();
  }

  std::string pin(const std::string& request) { return encodeText(preview->pin(request)); }
  std::string read(const std::string& token, std::uint64_t request = 1) {
    return encodeText(preview->read(token, request));
  }
  std::string start(const std::string& token, std::uint64_t request = 1) {
    return encodeText(preview->start(token, request));
  }
  std::string frame(const std::string& token, std::int32_t last) {
    return encodeText(preview->frame(token, last).state);
  }

  CaptureWorld world;
  std::optional<Preview> preview;
};

TEST_F(PreviewTest, AtMostTwoWindowsArePinned) {
  EXPECT_EQ(pin(kPinA), R"({"retained":true})");
  EXPECT_EQ(pin(R"({"token":"b","observationId":"obs","windowId":"w7"})"), R"({"retained":true})");
  EXPECT_EQ(pin(R"({"token":"c","observationId":"obs","windowId":"w7"})"), R"({"retained":false})");
  // Re-pinning counts as pinning.
  EXPECT_EQ(pin(kPinA), R"({"retained":false})");
  EXPECT_EQ(pin(R"({"token":"b"})"), R"({"retained":false})");  // unpins
  EXPECT_EQ(pin(R"({"token":"c","observationId":"obs","windowId":"w7","extra":1})"), R"({"retained":true})");
}

TEST_F(PreviewTest, PinsOnlyWhatTheObservationRecorded) {
  Observation noStart;
  noStart.windows["w7"] = world.sim.reference(world.windowElement);
  noStart.pids["w7"] = kPid;
  world.registry->keep("noStart", std::move(noStart));
  world.observe("axOnly", "ax3", world.windowElement);
  for (const char* request : {
           R"({"token":"a","observationId":"gone","windowId":"w7"})",
           R"({"token":"a","observationId":"obs","windowId":"w8"})",
           R"({"token":"a","observationId":"noStart","windowId":"w7"})",
           R"({"token":"a","observationId":"axOnly","windowId":"ax3"})",
           R"({"token":5,"observationId":"obs","windowId":"w7"})",
           "not json",
       }) {
    EXPECT_EQ(pin(request), R"({"retained":false})") << request;
  }
  EXPECT_EQ(read("a"), R"({"window":null})");
}

TEST_F(PreviewTest, ReadsTheWindowWithItsApplicationAndIcon) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  Value answer = preview->read("a", 1);
  const Value* window = answer.find("window");
  ASSERT_TRUE(window && window->is_object());
  std::string icon = window->find("iconPNG") ? window->find("iconPNG")->as_string() : "";
  EXPECT_FALSE(icon.empty());
  Object expected{{"windowId", "w7"},
                  {"captureWindowId", 7},
                  {"bounds", Object{{"x", 10}, {"y", 10}, {"width", 20}, {"height", 10}}},
                  {"title", "Doc"},
                  {"appId", "com.example.editor"},
                  {"appName", "Editor"},
                  {"iconPNG", icon}};
  EXPECT_EQ(encodeText(answer), encodeText(Value(Object{{"window", expected}})));
}

TEST_F(PreviewTest, AnApplicationWithoutBundleIdIsNamedByPidAndStartTime) {
  world.sim.addApplication(platform::sim::ScriptedApplication{.pid = kPid, .localizedName = std::nullopt});
  world.sim.setProcessStartTime(kPid, 500, 7);
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  Value answer = preview->read("a", 1);
  ASSERT_TRUE(answer.find("window") && answer.find("window")->is_object());
  EXPECT_EQ(answer.find("window")->find("appId")->as_string(), "42:500.7");
  EXPECT_EQ(answer.find("window")->find("appName")->as_string(), "");
}

TEST_F(PreviewTest, TheIconIsMadeOncePerPinEvenWhenThereIsNone) {
  world.capture.setApplicationIcon(kPid, std::nullopt);
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  EXPECT_EQ(preview->read("a", 1).find("window")->find("iconPNG"), nullptr);
  world.capture.setApplicationIcon(kPid, kBlue);
  EXPECT_EQ(preview->read("a", 2).find("window")->find("iconPNG"), nullptr);
  // A new pin makes it anew.
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  EXPECT_NE(preview->read("a", 3).find("window")->find("iconPNG"), nullptr);
}

TEST(PreviewIcon, PngsAbove32KiBAreDropped) {
  std::vector<std::uint8_t> small(kPreviewIconMaxBytes, 0), big(kPreviewIconMaxBytes + 1, 0);
  EXPECT_EQ(iconText(small).size(), (kPreviewIconMaxBytes + 2) / 3 * 4);
  EXPECT_EQ(iconText(big), "");
  const std::uint8_t bytes[] = {'M', 'a', 'n', 'y', '!'};
  EXPECT_EQ(iconText(bytes), "TWFueSE=");
}

TEST_F(PreviewTest, TextsAreCutAtUserPerceivedCharacters) {
  std::string title;
  for (int i = 0; i < 300; ++i) title += "e\xCC\x81";  // e and a combining acute accent
  world.sim.setAttribute(world.windowElement, "AXTitle", title);
  world.sim.removeWindow(kWindow);
  world.addWindow(kWindow, platform::Rect{{10, 10}, {20, 10}}, title);
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  Value answer = preview->read("a", 1);
  ASSERT_TRUE(answer.find("window")->is_object());
  std::string cut = answer.find("window")->find("title")->as_string();
  EXPECT_EQ(cut.size(), 256u * 3);
  EXPECT_EQ(cut, title.substr(0, 256 * 3));
  EXPECT_EQ(firstCharacters("short", 256), "short");
  EXPECT_EQ(firstCharacters("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 1), "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
}

TEST_F(PreviewTest, TheApplicationsIdAndNameAreCutToo) {
  std::string name, id;
  for (int i = 0; i < 300; ++i) {
    name += "\xE4\xBD\xA0";  // one three-byte character
    id += "a";
  }
  world.sim.addApplication(
      platform::sim::ScriptedApplication{.pid = kPid,
                                         .bundleIdentifier = id,
                                         .localizedName = name,
                                         .startTime = std::pair<std::uint64_t, std::uint64_t>{500, 7}});
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  Value answer = preview->read("a", 1);
  ASSERT_TRUE(answer.find("window")->is_object());
  EXPECT_EQ(answer.find("window")->find("appId")->as_string(), id.substr(0, 256));
  EXPECT_EQ(answer.find("window")->find("appName")->as_string(), name.substr(0, 256 * 3));
}

TEST_F(PreviewTest, TheIconIsA72PixelPngOfTheApplicationsIcon) {
  world.capture.setApplicationIcon(kPid, kBlue);
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  Value answer = preview->read("a", 1);
  const Value* icon = answer.find("window")->find("iconPNG");
  ASSERT_TRUE(icon);
  auto bytes = support::text::decode_base64(icon->as_string());
  ASSERT_TRUE(bytes) << "not standard, padded Base64";
  DecodedPng decoded = decodePng(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  ASSERT_EQ(decoded.width, 72u);
  ASSERT_EQ(decoded.height, 72u);
  EXPECT_EQ(decoded.at(0, 0), kBlue);
  EXPECT_EQ(decoded.at(71, 71), kBlue);
}

TEST_F(PreviewTest, APidReusedByAnotherProcessIsRefused) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  world.sim.setProcessStartTime(kPid, 900, 1);
  EXPECT_EQ(read("a"), R"({"window":null})");
  EXPECT_EQ(start("a"), R"({"started":false})");
}

TEST_F(PreviewTest, DisagreeingTitlesNeedAWindowWithAFrameOfItsOwn) {
  world.sim.setAttribute(world.windowElement, "AXTitle", "Other");
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  // The only window at that frame: accepted, with the accessibility title.
  Value unique = preview->read("a", 1);
  ASSERT_TRUE(unique.find("window")->is_object());
  EXPECT_EQ(unique.find("window")->find("title")->as_string(), "Other");
  // A second window of the application at the same frame makes it ambiguous.
  world.addWindow(8, platform::Rect{{10, 10}, {20, 10}}, "Twin");
  EXPECT_EQ(read("a", 2), R"({"window":null})");
}

TEST_F(PreviewTest, CancelledRequestsReadNothingAndAreFinished) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  world.registry->cancel(4);
  EXPECT_EQ(read("a", 4), R"({"window":null})");
  EXPECT_TRUE(world.registry->contents().cancelled.empty());
  world.registry->cancel(5);
  EXPECT_EQ(start("a", 5), R"({"started":false})");
  EXPECT_TRUE(world.registry->contents().cancelled.empty());
}

TEST_F(PreviewTest, FramesArriveAsJpegWithRisingSequenceNumbers) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  world.capture.setStartFrames({});
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(frame("a", 0), R"({"state":"waiting","sequence":0})");

  // Frames that are not complete are skipped.
  EXPECT_EQ(world.capture.sendFrame(kWindow, platform::SCFrameStatus::Idle, true), 1u);
  EXPECT_EQ(world.capture.sendSampleWithoutAttachments(kWindow), 1u);
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(frame("a", 0), R"({"state":"waiting","sequence":0})");

  for (std::int64_t n = 1; n <= 3; ++n) {
    world.capture.sendFrame(kWindow, platform::SCFrameStatus::Complete);
    ASSERT_TRUE(settleQueues());
    Preview::FrameAnswer answer = preview->frame("a", static_cast<std::int32_t>(n - 1));
    EXPECT_EQ(encodeText(answer.state), R"({"state":"live","sequence":)" + std::to_string(n) + "}");
    ASSERT_TRUE(answer.jpeg);
    ASSERT_GE(answer.jpeg->size(), 4u);
    EXPECT_EQ((*answer.jpeg)[0], 0xFF);
    EXPECT_EQ((*answer.jpeg)[1], 0xD8);
  }
  // Nothing newer than what the caller has seen: no bytes.
  Preview::FrameAnswer seen = preview->frame("a", 3);
  EXPECT_EQ(encodeText(seen.state), R"({"state":"live","sequence":3})");
  EXPECT_FALSE(seen.jpeg);
  EXPECT_TRUE(preview->frame("a", 2).jpeg);
}

TEST_F(PreviewTest, StreamSizeFollowsTheWindowBounds) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  auto streams = world.capture.streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].window, kWindow);
  EXPECT_EQ(streams[0].configuration.width, 40u);  // 20 x 10 points, twice the size
  EXPECT_EQ(streams[0].configuration.height, 20u);
  EXPECT_EQ(streams[0].configuration.queueDepth, 3);
  EXPECT_EQ(streams[0].configuration.minimumFrameInterval.value, 1);
  EXPECT_EQ(streams[0].configuration.minimumFrameInterval.timescale, 10);
  EXPECT_FALSE(streams[0].configuration.showsCursor);
}

TEST(PreviewStreamSize, LongerSideIs1600PixelsAtMostTwiceThePointSize) {
  struct Case {
    double w, h;
    std::size_t pw, ph;
  };
  for (const Case& c : {Case{800, 600, 1600, 1200}, Case{3200, 1000, 1600, 500}, Case{0.4, 100, 1, 200},
                        Case{100, 50, 200, 100}, Case{1600, 1600, 1600, 1600}}) {
    auto size = PreviewStream::pixelSize(Rect{0, 0, c.w, c.h});
    ASSERT_TRUE(size) << c.w << "x" << c.h;
    EXPECT_EQ(size->first, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(size->second, c.ph) << c.w << "x" << c.h;
  }
  EXPECT_FALSE(PreviewStream::pixelSize(Rect{0, 0, 0, 10}));
  EXPECT_FALSE(PreviewStream::pixelSize(Rect{0, 0, std::numeric_limits<double>::infinity(), 10}));
}

TEST_F(PreviewTest, OneStreamAtATimeEvenAStoppedOne) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  ASSERT_EQ(pin(R"({"token":"b","observationId":"obs","windowId":"w7"})"), R"({"retained":true})");
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(start("b"), R"({"started":false})");
  world.capture.stopStreams(kWindow, platform::NSError{"other", 1});
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(frame("a", 4), R"({"state":"stopped","sequence":4})");
  EXPECT_EQ(start("b"), R"({"started":false})");
  preview->stop("a");
  EXPECT_EQ(frame("a", 4), R"({"state":"stopped"})");
  EXPECT_EQ(start("b"), R"({"started":true})");
  EXPECT_EQ(start("c"), R"({"started":false})");  // not pinned
}

TEST_F(PreviewTest, UnpinningStopsTheStream) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  ASSERT_EQ(frame("a", 0).substr(0, 16), R"({"state":"live",)");
  EXPECT_EQ(pin(R"({"token":"a"})"), R"({"retained":false})");
  EXPECT_EQ(frame("a", 0), R"({"state":"stopped"})");
  ASSERT_TRUE(settleQueues());
  for (const auto& s : world.capture.streams()) EXPECT_TRUE(s.stopped);
  EXPECT_EQ(read("a"), R"({"window":null})");
}

TEST_F(PreviewTest, ARevocationIsCountedOnceAndOtherStopsNotAtAll) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  const platform::NSError revoked{std::string(platform::SCStreamErrorDomain), platform::SCStreamErrorUserStopped};
  EXPECT_EQ(world.capture.stopStreams(kWindow, revoked), 1u);
  EXPECT_EQ(world.capture.stopStreams(kWindow, revoked), 0u);  // already stopped
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(preview->revocationCount(), 1u);
  EXPECT_EQ(frame("a", 1), R"({"state":"stopped","sequence":1})");

  // The same code from another domain, or another code, is no revocation.
  preview->stop("a");
  for (const platform::NSError& error :
       {platform::NSError{"NSOSStatusErrorDomain", platform::SCStreamErrorUserStopped},
        platform::NSError{std::string(platform::SCStreamErrorDomain), platform::SCStreamErrorInternalError}}) {
    ASSERT_EQ(start("a"), R"({"started":true})");
    ASSERT_TRUE(settleQueues());
    EXPECT_EQ(world.capture.stopStreams(kWindow, error), 1u);
    ASSERT_TRUE(settleQueues());
    preview->stop("a");
  }
  EXPECT_EQ(preview->revocationCount(), 1u);
}

// Failed starts stop the stream, which then reads as stopped.
struct StartFailure {
  const char* name;
  std::function<void(CaptureWorld&)> script;
};

class PreviewStartFailureTest : public ::testing::TestWithParam<StartFailure> {};

TEST_P(PreviewStartFailureTest, TheStreamStopsItself) {
  CaptureWorld world;
  {
    Preview preview(world.desk());
    ASSERT_EQ(encodeText(preview.pin(kPinA)), R"({"retained":true})");
    GetParam().script(world);
    ASSERT_EQ(encodeText(preview.start("a", 1)), R"({"started":true})");
    ASSERT_TRUE(settleQueues());
    EXPECT_EQ(encodeText(preview.frame("a", 0).state), R"({"state":"stopped","sequence":0})");
  }
  settleQueues();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PreviewStartFailureTest,
    ::testing::Values(StartFailure{"NoContent", [](CaptureWorld& w) { w.capture.setShareableContentFails(true); }},
                      StartFailure{"WindowNumberReused",
                                   [](CaptureWorld& w) {
                                     // Between the start and the content, the number goes to another process.
                                     w.capture.setAnswerHook([&w](std::string_view what) {
                                       if (what != "content") return;
                                       w.sim.removeWindow(kWindow);
                                       w.sim.addWindow(platform::sim::ScriptedWindow{
                                           .number = kWindow, .pid = 77, .bounds = platform::Rect{{10, 10}, {20, 10}}});
                                     });
                                   }},
                      StartFailure{"OutputRefused", [](CaptureWorld& w) { w.capture.setAddOutputFails(true); }},
                      StartFailure{"StartRefused",
                                   [](CaptureWorld& w) {
                                     w.capture.setStartError(
                                         platform::NSError{std::string(platform::SCStreamErrorDomain),
                                                           platform::SCStreamErrorFailedToStart});
                                   }}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, AStopDuringTheStartStopsTheCaptureAndStoresNoFrame) {
  ASSERT_EQ(pin(kPinA), R"({"retained":true})");
  // Stop while the stream's start is under way.
  world.capture.setAnswerHook([&](std::string_view what) {
    if (what == "start") preview->stop("a");
  });
  ASSERT_EQ(start("a"), R"({"started":true})");
  ASSERT_TRUE(settleQueues());
  EXPECT_EQ(frame("a", 0), R"({"state":"stopped"})");
  for (const auto& s : world.capture.streams()) EXPECT_TRUE(s.stopped);
}

}  // namespace
}  // namespace deskpilot

namespace deskpilot {
namespace {

using namespace deskpilot::testing;

// Each way a pinned window stops being the window that was observed.
struct ValidationCase {
  const char* name;
  std::function<void(CaptureWorld&)> script;
};

class PreviewValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(PreviewValidationTest, TheWindowNoLongerQualifies) {
  CaptureWorld world;
  PreviewWindow window{"w7", kWindow, world.sim.reference(world.windowElement), kPid, ProcessStartTime{500, 7}, {}};
  Desk desk = world.desk().desk;
  ASSERT_TRUE(validatedPreviewWindow(desk, window));
  GetParam().script(world);
  EXPECT_FALSE(validatedPreviewWindow(desk, window));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PreviewValidationTest,
    ::testing::Values(
        ValidationCase{"NoAccessibility", [](CaptureWorld& w) { w.sim.setAccessibilityTrusted(false); }},
        ValidationCase{"NoScreenRecording", [](CaptureWorld& w) { w.sim.setScreenRecordingAllowed(false); }},
        ValidationCase{"ApplicationEnded", [](CaptureWorld& w) { w.sim.terminateApplication(kPid); }},
        ValidationCase{"ProcessGone", [](CaptureWorld& w) { w.sim.removeProcess(kPid); }},
        ValidationCase{"ProcessRestarted", [](CaptureWorld& w) { w.sim.setProcessStartTime(kPid, 500, 8); }},
        ValidationCase{"WindowClosed", [](CaptureWorld& w) { w.sim.removeWindow(kWindow); }},
        ValidationCase{
            "NumberReusedByAnotherProcess",
            [](CaptureWorld& w) {
              w.sim.removeWindow(kWindow);
              w.sim.addWindow(platform::sim::ScriptedWindow{
                  .number = kWindow, .pid = 43, .bounds = platform::Rect{{10, 10}, {20, 10}}, .title = "Doc"});
            }},
        ValidationCase{"ElementMovedAway",
                       [](CaptureWorld& w) {
                         w.sim.setAttribute(w.windowElement, "AXPosition", platform::Point{12, 10});
                       }},
        ValidationCase{
            "ElementSilent",
            [](CaptureWorld& w) { w.sim.setElementError(w.windowElement, platform::AXError::CannotComplete); }},
        ValidationCase{"UntitledAmongTwins",
                       [](CaptureWorld& w) {
                         w.sim.setAttribute(w.windowElement, "AXTitle", "");
                         w.sim.setAttribute(
                             w.sim.applicationElement(kPid), "AXWindows",
                             w.sim.values({w.windowElement, w.axWindow(platform::Rect{{10, 10}, {20, 10}}, "")}));
                       }}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

TEST(PreviewValidation, ThisProcessesOwnWindowsAreNeverTargets) {
  CaptureWorld world;
  const pid_t self = getpid();
  world.sim.addApplication(
      platform::sim::ScriptedApplication{.pid = self, .startTime = std::pair<std::uint64_t, std::uint64_t>{1, 2}});
  world.sim.addWindow(platform::sim::ScriptedWindow{
      .number = 9, .pid = self, .bounds = platform::Rect{{0, 0}, {5, 5}}, .title = "Host"});
  ElementId element = world.sim.addElement(self);
  world.sim.setAttribute(element, "AXPosition", platform::Point{0, 0});
  world.sim.setAttribute(element, "AXSize", platform::Size{5, 5});
  world.sim.setAttribute(element, "AXTitle", "Host");
  PreviewWindow window{"w9", 9, world.sim.reference(element), self, ProcessStartTime{1, 2}, {}};
  EXPECT_FALSE(validatedPreviewWindow(world.desk().desk, window));
}

}  // namespace
}  // namespace deskpilot
