#include "capture/capture.hpp"

#include <gtest/gtest.h>

#include <string>

#include "capture_fixture.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"

namespace deskpilot {
namespace {

using namespace deskpilot::testing;

std::string text(const CaptureResult& r) { return encodeText(r.result); }

std::string failedText(std::string_view message) { return encodeText(failed(message)); }

CapturePlan plan(const std::string& json) {
  auto p = decode<CapturePlan>(json);
  EXPECT_TRUE(p) << json;
  return p.value_or(CapturePlan{});
}

const std::string kTwoDisplays =
    R"({"width":200,"height":60,"regions":[)"
    R"({"displayId":"1","imageRect":{"x":0,"y":0,"width":100,"height":50},"desktopRect":{"x":0,"y":0,"width":100,"height":50}},)"
    R"({"displayId":"2","imageRect":{"x":100,"y":0,"width":100,"height":50},"desktopRect":{"x":100,"y":0,"width":100,"height":50}}])";

class CaptureTest : public ::testing::Test {
 protected:
  CaptureResult run(const std::string& json, std::uint64_t request = 1) {
    return capture(world.desk(), plan(json), request);
  }

  CaptureWorld world;
};

TEST_F(CaptureTest, ComposesTwoDisplaysSideBySideAndLeavesTheRestTransparent) {
  CaptureResult r = run(kTwoDisplays + "}");
  ASSERT_EQ(text(r), R"({"outcome":"ok"})");
  ASSERT_TRUE(r.png);
  DecodedPng png = decodePng(*r.png);
  ASSERT_EQ(png.width, 200u);
  ASSERT_EQ(png.height, 60u);
  EXPECT_EQ(png.at(2, 2), kRed);
  EXPECT_EQ(png.at(99, 49), kRed);
  EXPECT_EQ(png.at(100, 0), kBlue);
  EXPECT_EQ(png.at(199, 49), kBlue);
  EXPECT_EQ(png.at(15, 12), kGreen);  // the window at (10, 10) on display 1
  EXPECT_EQ(png.at(5, 55), kClear);   // below both image rectangles
  EXPECT_EQ(png.at(150, 59), kClear);
}

TEST_F(CaptureTest, APartOfADisplayIsTakenInThatDisplaysOwnCoordinates) {
  const Pixel kYellow = opaque(255, 255, 0);
  world.addWindow(9, platform::Rect{{150, 20}, {10, 10}}, "Far");
  world.capture.setWindowColour(9, kYellow);
  // Desktop (140, 10)-(180, 40) on display 2, whose origin is (100, 0).
  CaptureResult r =
      run(R"({"width":40,"height":30,"regions":[{"displayId":"2","imageRect":{"x":0,"y":0,"width":40,"height":30},)"
          R"("desktopRect":{"x":140,"y":10,"width":40,"height":30}}]})");
  ASSERT_EQ(text(r), R"({"outcome":"ok"})");
  DecodedPng png = decodePng(*r.png);
  ASSERT_EQ(png.width, 40u);
  EXPECT_EQ(png.at(2, 2), kBlue);
  EXPECT_EQ(png.at(10, 10), kYellow);  // desktop (150, 20)
  EXPECT_EQ(png.at(19, 19), kYellow);
  EXPECT_EQ(png.at(20, 20), kBlue);
}

TEST_F(CaptureTest, AWindowKeepsItsShapeInsideTheImage) {
  // The 20 x 10 window in a square image: scaled to fit, centred, with the
  // rest left transparent.
  CaptureResult r = run(R"({"width":40,"height":40,"regions":[],"windowId":"w7"})");
  ASSERT_EQ(text(r), R"({"outcome":"ok"})");
  DecodedPng png = decodePng(*r.png);
  ASSERT_EQ(png.height, 40u);
  EXPECT_EQ(png.at(20, 5), kClear);
  EXPECT_EQ(png.at(0, 10), kGreen);
  EXPECT_EQ(png.at(39, 29), kGreen);
  EXPECT_EQ(png.at(20, 35), kClear);
}

TEST_F(CaptureTest, ExcludedWindowsAreLeftOutAndUnknownIdsChangeNothing) {
  CaptureResult r = run(kTwoDisplays + R"(,"excludeWindowIds":["w7"]})");
  ASSERT_TRUE(r.png);
  EXPECT_EQ(decodePng(*r.png).at(15, 12), kRed);

  CaptureResult unknown = run(kTwoDisplays + R"(,"excludeWindowIds":["w999","7","ax1"]})");
  ASSERT_TRUE(unknown.png);
  EXPECT_EQ(decodePng(*unknown.png).at(15, 12), kGreen);
}

TEST_F(CaptureTest, APlanWithoutWindowOrRegionsIsFullyTransparent) {
  CaptureResult r = run(R"({"width":3,"height":2,"regions":[]})");
  ASSERT_TRUE(r.png);
  DecodedPng png = decodePng(*r.png);
  ASSERT_EQ(png.width, 3u);
  for (std::size_t y = 0; y < 2; ++y) {
    for (std::size_t x = 0; x < 3; ++x) EXPECT_EQ(png.at(x, y), kClear);
  }
}

TEST_F(CaptureTest, AnOnScreenWindowFillsTheWholeImage) {
  CaptureResult r = run(R"({"width":40,"height":20,"regions":[],"windowId":"w7"})");
  ASSERT_EQ(text(r), R"({"outcome":"ok"})");
  DecodedPng png = decodePng(*r.png);
  ASSERT_EQ(png.width, 40u);
  EXPECT_EQ(png.at(0, 0), kGreen);
  EXPECT_EQ(png.at(39, 19), kGreen);
}

TEST_F(CaptureTest, AWindowOnAnotherSpaceIsTakenFromOneStreamFrame) {
  world.sim.removeWindow(kWindow);
  world.addWindow(kWindow, platform::Rect{{10, 10}, {20, 10}}, "Doc", false);
  std::vector<platform::sim::ScreenCaptureSim::StreamInfo> started;
  world.capture.setAnswerHook([&](std::string_view what) {
    if (what == "start") started = world.capture.streams();
  });
  CaptureResult r = run(
      R"({"width":40,"height":20,"windowId":"w7","offScreenObservationId":"obs","regions":[)"
      R"({"displayId":"1","imageRect":{"x":0,"y":0,"width":40,"height":20},"desktopRect":{"x":10,"y":10,"width":20,"height":10}}]})");
  ASSERT_EQ(text(r), R"({"outcome":"ok"})");
  EXPECT_EQ(decodePng(*r.png).at(20, 10), kGreen);
  // The one-frame stream was stopped: the system no longer holds it.
  ASSERT_TRUE(platform::sim::settleQueues());
  EXPECT_TRUE(world.capture.streams().empty());

  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].window, kWindow);
  const platform::SCStreamConfiguration& c = started[0].configuration;
  EXPECT_EQ(c.width, 40u);
  EXPECT_EQ(c.height, 20u);
  EXPECT_TRUE(c.scalesToFit);
  EXPECT_TRUE(c.preservesAspectRatio);
  EXPECT_TRUE(c.ignoreShadowsSingleWindow);
  EXPECT_FALSE(c.showsCursor);
  EXPECT_EQ(c.pixelFormat, platform::kCVPixelFormatType_32BGRA);
}

TEST_F(CaptureTest, DisplayRectanglesMayStickOutByHalfAPoint) {
  auto region = [](double x) {
    return R"({"width":10,"height":10,"regions":[{"displayId":"1","imageRect":{"x":0,"y":0,"width":10,"height":10},"desktopRect":{"x":)" +
           std::to_string(x) + R"(,"y":0,"width":10,"height":10}}]})";
  };
  EXPECT_EQ(text(run(region(-0.4))), R"({"outcome":"ok"})");
  EXPECT_EQ(text(run(region(90.4))), R"({"outcome":"ok"})");
  EXPECT_EQ(text(run(region(-0.6))), failedText(kCaptureDisplaysChanged));
  EXPECT_EQ(text(run(region(90.6))), failedText(kCaptureDisplaysChanged));
}

const std::string kOffScreen =
    R"({"width":40,"height":20,"windowId":"w7","offScreenObservationId":"obs","regions":[)"
    R"({"displayId":"1","imageRect":{"x":0,"y":0,"width":40,"height":20},"desktopRect":{"x":10,"y":10,"width":20,"height":10}}]})";

// Each failure text, from a plan and a change of the simulated desktop.
struct FailureCase {
  const char* name;
  std::string plan;
  std::function<void(CaptureWorld&)> script;
  std::string_view message;
};

class CaptureFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailureTest, AnswersItsMessageWithoutImage) {
  const FailureCase& c = GetParam();
  CaptureWorld world;
  if (c.script) c.script(world);
  CaptureResult r = capture(world.desk(), plan(c.plan), 5);
  EXPECT_EQ(text(r), failedText(c.message));
  EXPECT_FALSE(r.png);
}

const std::string kOneRegion =
    R"({"width":10,"height":10,"regions":[{"displayId":"1","imageRect":{"x":0,"y":0,"width":10,"height":10},"desktopRect":{"x":0,"y":0,"width":10,"height":10}}]})";

INSTANTIATE_TEST_SUITE_P(
    Messages, CaptureFailureTest,
    ::testing::Values(
        FailureCase{"OffScreenWithoutWindowId", R"({"width":4,"height":4,"regions":[],"offScreenObservationId":"obs"})",
                    nullptr, kCaptureWindowGone},
        FailureCase{"OffScreenWithoutRegions",
                    R"({"width":4,"height":4,"regions":[],"windowId":"w7","offScreenObservationId":"obs"})", nullptr,
                    kCaptureWindowGone},
        FailureCase{"OffScreenObservationReleased", kOffScreen, [](CaptureWorld& w) { w.registry->release("obs"); },
                    kCaptureWindowGone},
        FailureCase{"OffScreenProcessRestarted", kOffScreen,
                    [](CaptureWorld& w) { w.sim.setProcessStartTime(kPid, 501, 0); }, kCaptureWindowGone},
        FailureCase{"OffScreenMinimised", kOffScreen,
                    [](CaptureWorld& w) { w.sim.setAttribute(w.windowElement, "AXMinimized", true); },
                    kCaptureWindowGone},
        FailureCase{"NoShareableContent", kOneRegion, [](CaptureWorld& w) { w.capture.setShareableContentFails(true); },
                    kCaptureUnavailable},
        FailureCase{"ShareableContentTooLate", kOneRegion, [](CaptureWorld& w) { w.capture.holdCompletions(true); },
                    kCaptureUnavailable},
        FailureCase{"OutputTooLarge", R"({"width":1048576,"height":1048576,"regions":[]})", nullptr,
                    kCaptureUnavailable},
        FailureCase{"AccessibilityOnlyWindowId", R"({"width":4,"height":4,"regions":[],"windowId":"ax3"})", nullptr,
                    kCaptureInvalidWindow},
        FailureCase{"WindowNumberTooBig", R"({"width":4,"height":4,"regions":[],"windowId":"w4294967296"})", nullptr,
                    kCaptureInvalidWindow},
        FailureCase{"WindowNotShareable", R"({"width":4,"height":4,"regions":[],"windowId":"w999"})", nullptr,
                    kCaptureWindowNotOnScreen},
        FailureCase{"OffScreenHiddenBeforeCapture", kOffScreen,
                    [](CaptureWorld& w) {
                      w.capture.setAnswerHook([&w](std::string_view what) {
                        if (what == "content") w.sim.setHidden(kPid, true);
                      });
                    },
                    kCaptureWindowChangedBefore},
        FailureCase{"WindowImageFails", R"({"width":4,"height":4,"regions":[],"windowId":"w7"})",
                    [](CaptureWorld& w) { w.capture.setWindowImageFails(kWindow, true); }, kCaptureWindowFailed},
        FailureCase{"OffScreenNoFrame", kOffScreen,
                    [](CaptureWorld& w) { w.capture.setStartFrames({platform::SCFrameStatus::Idle}); },
                    kCaptureWindowFailed},
        FailureCase{"OffScreenStartFails", kOffScreen,
                    [](CaptureWorld& w) {
                      w.capture.setStartError(platform::NSError{std::string(platform::SCStreamErrorDomain),
                                                                platform::SCStreamErrorFailedToStart});
                    },
                    kCaptureWindowFailed},
        FailureCase{"OffScreenMovedDuringCapture", kOffScreen,
                    [](CaptureWorld& w) {
                      w.capture.setAnswerHook([&w](std::string_view what) {
                        if (what == "start") w.sim.setHidden(kPid, true);
                      });
                    },
                    kCaptureWindowChangedDuring},
        FailureCase{
            "DisplayUnplugged",
            R"({"width":4,"height":4,"regions":[{"displayId":"3","imageRect":{"x":0,"y":0,"width":4,"height":4},"desktopRect":{"x":0,"y":0,"width":4,"height":4}}]})",
            nullptr, kCaptureDisplaysChanged},
        FailureCase{
            "DisplayIdNotDecimal",
            R"({"width":4,"height":4,"regions":[{"displayId":"+1","imageRect":{"x":0,"y":0,"width":4,"height":4},"desktopRect":{"x":0,"y":0,"width":4,"height":4}}]})",
            nullptr, kCaptureDisplaysChanged},
        FailureCase{"DisplayImageFails", kOneRegion, [](CaptureWorld& w) { w.capture.setDisplayImageFails(1, true); },
                    kCaptureDisplayFailed}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(CapturePermission, MissingScreenRecordingIsReportedFirst) {
  CaptureWorld world;
  world.sim.setScreenRecordingAllowed(false);
  world.registry->cancel(5);
  CaptureResult r = capture(world.desk(), plan(kOneRegion), 5);
  EXPECT_EQ(text(r), R"({"outcome":"permission_missing","missing":["screen_recording"]})");
  EXPECT_FALSE(r.png);
}

// Each place where a capture looks for its cancellation.
struct CancelCase {
  const char* name;
  std::string plan;
  const char* cancelWhen;  // the answer during which the request is cancelled; null: before the capture
};

class CaptureCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CaptureCancelTest, GivesTheCancelledResult) {
  const CancelCase& c = GetParam();
  CaptureWorld world;
  constexpr std::uint64_t kRequest = 9;
  int images = 0;
  if (!c.cancelWhen) {
    world.registry->cancel(kRequest);
  } else {
    world.capture.setAnswerHook([&](std::string_view what) {
      // For the regions: cancel while the first display's image is made.
      if (what == c.cancelWhen && (what != "image" || images++ == 0)) world.registry->cancel(kRequest);
    });
  }
  CaptureResult r = capture(world.desk(), plan(c.plan), kRequest);
  EXPECT_EQ(text(r), R"({"outcome":"cancelled"})");
  EXPECT_FALSE(r.png);
}

INSTANTIATE_TEST_SUITE_P(Points, CaptureCancelTest,
                         ::testing::Values(CancelCase{"AtTheStart", kOneRegion, nullptr},
                                           CancelCase{"BeforeTheWindow", kOffScreen, "content"},
                                           CancelCase{"AfterTheWindow", kOffScreen, "start"},
                                           CancelCase{"BeforeTheSecondRegion", kTwoDisplays + "}", "image"}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST(WindowServerNumber, ReadsOnlyWFollowedByADecimal32BitNumber) {
  EXPECT_EQ(windowServerNumber("w0"), 0u);
  EXPECT_EQ(windowServerNumber("w4294967295"), 4294967295u);
  for (const char* bad : {"w", "7", "ax7", "w-1", "w+1", "w 1", "w1x", "w4294967296", "W7"}) {
    EXPECT_FALSE(windowServerNumber(bad)) << bad;
  }
}

}  // namespace
}  // namespace deskpilot
