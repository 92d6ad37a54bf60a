#include "capture/window_screenshot.hpp"

#include <gtest/gtest.h>

#include "capture_fixture.hpp"

namespace deskpilot {
namespace {

using namespace deskpilot::testing;

platform::CMSampleBuffer sample(const Pixel& colour, platform::SCFrameStatus status) {
  auto bitmap = support::image::Bitmap::create(2, 2);
  bitmap->fill(colour);
  platform::CMSampleBuffer s;
  s.imageBuffer = std::make_shared<const support::image::Bitmap>(std::move(*bitmap));
  platform::CFValue::Dictionary info{
      {std::string(platform::SCStreamFrameInfoStatus), platform::CFValue(static_cast<long long>(status))}};
  s.attachments = platform::CFValue(platform::CFValue::Array{platform::CFValue(std::move(info))});
  return s;
}

TEST(WindowScreenshot, KeepsTheFirstCompleteFrameOnly) {
  CaptureWorld world;
  world.capture.setStartFrames({});  // the stream itself sends nothing
  platform::SCWindow window{.windowID = kWindow, .frame = platform::Rect{{10, 10}, {20, 10}}};
  auto stream = world.capture.createStream(platform::SCContentFilter::forWindow(window), {}, {});
  auto screenshot = WindowScreenshot::create(world.sim.services().dispatch);
  using platform::SCFrameStatus;
  using platform::SCStreamOutputType;
  screenshot->streamDidOutputSampleBuffer(*stream, sample(kRed, SCFrameStatus::Idle), SCStreamOutputType::Screen);
  screenshot->streamDidOutputSampleBuffer(*stream, sample(kRed, SCFrameStatus::Complete), SCStreamOutputType::Audio);
  screenshot->streamDidOutputSampleBuffer(*stream, sample(kBlue, SCFrameStatus::Complete), SCStreamOutputType::Screen);
  screenshot->streamDidOutputSampleBuffer(*stream, sample(kGreen, SCFrameStatus::Complete), SCStreamOutputType::Screen);

  platform::CGImage image = screenshot->capture(world.capture, window, {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(0, 0), kBlue);
  ASSERT_TRUE(platform::sim::settleQueues());
}

}  // namespace
}  // namespace deskpilot
