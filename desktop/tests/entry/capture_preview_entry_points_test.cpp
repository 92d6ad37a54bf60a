#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "platform/sim/screen_capture.hpp"
#include "taken_text.hpp"

namespace {

using deskpilot::testing::take;

const char* kObserve =
    R"({"observationId":"seen","scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":80,"treeBytes":20000})";
const char* kPlan =
    R"({"width":30,"height":20,"regions":[{"displayId":"1","imageRect":{"x":0,"y":0,"width":30,"height":20},"desktopRect":{"x":0,"y":0,"width":30,"height":20}}]})";

class CaptureEntryPoints : public ::testing::Test {
 protected:
  platform::sim::Desktop& sim = platform::sim::shared();
  platform::sim::ScreenCaptureSim& capture = platform::sim::sharedCapture();

  void SetUp() override {
    sim.reset();
    capture.reset();
    dp_set_cursor_windows("[]");
  }
  void TearDown() override {
    dp_free(dp_preview_pin(R"({"token":"t"})"));
    platform::sim::settleQueues();
    sim.reset();
    capture.reset();
  }

  // One application with one window, trusted, and observed as "seen".
  void scriptWindow() {
    sim.setAccessibilityTrusted(true);
    sim.setScreenRecordingAllowed(true);
    sim.addDisplay({.id = 1, .bounds = {{0, 0}, {300, 200}}, .pixelWidth = 600});
    sim.addApplication({.pid = 77,
                        .bundleIdentifier = "com.example.notes",
                        .localizedName = "Notes",
                        .startTime = std::pair<std::uint64_t, std::uint64_t>{10, 20}});
    sim.addWindow({.number = 5, .pid = 77, .bounds = {{10, 20}, {100, 50}}, .title = "Note"});
    auto window = sim.addElement(77);
    sim.setAttribute(window, "AXRole", "AXWindow");
    sim.setAttribute(window, "AXTitle", "Note");
    sim.setAttribute(window, "AXPosition", platform::Point{10, 20});
    sim.setAttribute(window, "AXSize", platform::Size{100, 50});
    sim.setAttribute(window, "AXMinimized", false);
    sim.setAttribute(sim.applicationElement(77), "AXWindows", sim.values({window}));
    std::string observed = take(dp_observe(kObserve, 40));
    ASSERT_NE(observed.find(R"("windowId":"w5")"), std::string::npos) << observed;
  }
};

TEST_F(CaptureEntryPoints, AnUnreadablePlanLeavesTheOutPointersEmpty) {
  for (const char* plan :
       {"not json", R"({"width":0,"height":5,"regions":[]})", R"({"width":5,"height":-1,"regions":[]})",
        R"({"width":5,"height":5})", static_cast<const char*>(nullptr)}) {
    auto* image = reinterpret_cast<uint8_t*>(0x1);
    intptr_t length = 99;
    EXPECT_EQ(take(dp_capture(plan, 1, &image, &length)),
              R"({"outcome":"failed","code":"internal","message":"Invalid capture plan"})");
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(length, 0);
  }
}

TEST_F(CaptureEntryPoints, ACaptureHandsOverItsPngAndEndsTheRequest) {
  scriptWindow();
  uint8_t* image = nullptr;
  intptr_t length = 0;
  dp_cancel(41);
  EXPECT_EQ(take(dp_capture(kPlan, 41, &image, &length)), R"({"outcome":"cancelled"})");
  EXPECT_EQ(image, nullptr);
  // The cancellation went with the request.
  EXPECT_EQ(take(dp_capture(kPlan, 41, &image, &length)), R"({"outcome":"ok"})");
  ASSERT_NE(image, nullptr);
  ASSERT_GT(length, 8);
  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, image, static_cast<std::size_t>(length)));
  EXPECT_EQ(decoded.width, 30u);
  EXPECT_EQ(decoded.height, 20u);
  png_image_free(&decoded);
  dp_free(image);

  // A plan that cannot be read leaves the request alone: it stays cancelled.
  dp_cancel(43);
  EXPECT_EQ(take(dp_capture("{}", 43, &image, &length)),
            R"({"outcome":"failed","code":"internal","message":"Invalid capture plan"})");
  EXPECT_EQ(take(dp_capture(kPlan, 43, &image, &length)), R"({"outcome":"cancelled"})");
  EXPECT_EQ(image, nullptr);

  sim.setScreenRecordingAllowed(false);
  image = nullptr;
  EXPECT_EQ(take(dp_capture(kPlan, 42, &image, &length)),
            R"({"outcome":"permission_missing","missing":["screen_recording"]})");
  EXPECT_EQ(image, nullptr);
}

TEST_F(CaptureEntryPoints, APreviewRunsFromPinToStop) {
  EXPECT_EQ(take(dp_preview_read("t", 1)), R"({"window":null})");
  EXPECT_EQ(take(dp_preview_start("t", 2)), R"({"started":false})");
  uint8_t* image = nullptr;
  intptr_t length = 0;
  EXPECT_EQ(take(dp_preview_frame("t", 0, &image, &length)), R"({"state":"stopped"})");
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(take(dp_preview_pin("{}")), R"({"retained":false})");

  scriptWindow();
  ASSERT_EQ(take(dp_preview_pin(R"({"token":"t","observationId":"seen","windowId":"w5"})")), R"({"retained":true})");
  std::string read = take(dp_preview_read("t", 3));
  EXPECT_NE(read.find(R"("windowId":"w5","captureWindowId":5,"bounds":{"x":10,"y":20,"width":100,"height":50},)"
                      R"("title":"Note","appId":"com.example.notes","appName":"Notes","iconPNG":")"),
            std::string::npos)
      << read;
  ASSERT_EQ(take(dp_preview_start("t", 4)), R"({"started":true})");
  ASSERT_TRUE(platform::sim::settleQueues());
  EXPECT_EQ(take(dp_preview_frame("t", 0, &image, &length)), R"({"state":"live","sequence":1})");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(length, 2);
  EXPECT_EQ(image[0], 0xFF);
  dp_free(image);
  image = nullptr;
  EXPECT_EQ(take(dp_preview_frame("t", 1, &image, &length)), R"({"state":"live","sequence":1})");
  EXPECT_EQ(image, nullptr);

  const std::uint32_t before = dp_preview_revocation_count();
  capture.stopStreams(5, platform::NSError{std::string(platform::SCStreamErrorDomain), -3817});
  ASSERT_TRUE(platform::sim::settleQueues());
  EXPECT_EQ(dp_preview_revocation_count(), before + 1);
  EXPECT_EQ(take(dp_preview_frame("t", 1, &image, &length)), R"({"state":"stopped","sequence":1})");
  dp_preview_stop("t");
  dp_preview_stop(nullptr);
  EXPECT_EQ(take(dp_preview_frame("t", 1, &image, &length)), R"({"state":"stopped"})");
}

// The token inside the pin request is read with ill-formed UTF-8 repaired;
// the bare token of the later calls is repaired the same way.
TEST_F(CaptureEntryPoints, ATokenOfIllFormedUtf8NamesTheSamePinEverywhere) {
  scriptWindow();
  const std::string token = "t\xFF";
  const std::string pin = R"({"token":")" + token + R"(","observationId":"seen","windowId":"w5"})";
  ASSERT_EQ(take(dp_preview_pin(pin.c_str())), R"({"retained":true})");
  EXPECT_NE(take(dp_preview_read(token.c_str(), 3)).find(R"("windowId":"w5")"), std::string::npos);
  dp_free(dp_preview_pin(R"({"token":"t\uFFFD"})"));
  EXPECT_EQ(take(dp_preview_read(token.c_str(), 4)), R"({"window":null})") << "unpinned by the repaired token";
}

}  // namespace
